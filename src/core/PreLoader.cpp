#include "core/PreLoader.h"

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/scene/Image.h"
#include "net/SocketHandler.h"

PreLoader* PreLoader::Inst = nullptr;

namespace {
constexpr const char* kHide = "DisablePreloader";

bool connectionUp() {
    return SocketHandler::Inst && SocketHandler::Inst->isSocketConnected();
}
}  // namespace

PreLoader* PreLoader::Create(engine::Node* parent) {
    auto* root = ui::node(parent, "PreLoader", {0, 0, 0}, ui::kCanvasSize);
    auto* loader = root->addComponent<PreLoader>();
    loader->content_ = ui::node(root, "Loader", {0, 0, 0}, ui::kCanvasSize);
    // The backdrop keeps touches from the screens while a request waits.
    ui::backdrop(loader->content_, "Dim", "", style::color(style::kDim));
    // Spinner and text on a card of their own, so they read over any screen.
    ui::image(loader->content_, "Card", "ui/panel", {0, 0, 0}, {560, 220})->setRaycastTarget(false);
    ui::image(loader->content_, "Spinner", "ui/spinner", {0, 40, 0}, {96, 96});
    loader->loadTxt = ui::label(loader->content_, "loadTxt", loader->loadindStr[0], {0, -60, 0}, {520, 60});
    return loader;
}

void PreLoader::awake() {
    Inst = this;
    if (!GS::Inst) return;
    GS::Inst->hideLoadingIndicator = [this] { DisablePreloader(); };
    GS::Inst->showLoadingText = [this](const std::string& text) { loadTxt->setText(text); };
}

void PreLoader::onDestroy() {
    if (GS::Inst) {
        GS::Inst->hideLoadingIndicator = nullptr;
        GS::Inst->showLoadingText = nullptr;
    }
    if (Inst == this) Inst = nullptr;
}

void PreLoader::start() {
    ui::show(node(), true);
    startRoutine(waitForConnection());
}

engine::Routine PreLoader::waitForConnection() {
    for (;;) {
        if (connectionUp()) {
            DisablePreloader();
            co_return;
        }
        std::uniform_int_distribution<int> pick(0, 1);
        loadTxt->setText(loadindStr[static_cast<size_t>(pick(random_))]);
        co_await engine::waitRealtime(1.0);
    }
}

void PreLoader::EnablePreloader(double limit, const std::string& text) {
    ui::show(node(), true);
    content_->setActive(true);
    loadTxt->setText(text.empty() ? loadindStr[0] : text);
    invoke(
        kHide, limit, [this] { DisablePreloader(); }, engine::TimeKind::Game);
}

void PreLoader::DisablePreloader() {
    content_->setActive(false);
    cancelInvoke(kHide);
}

bool PreLoader::isShown() const {
    return ui::shown(node()) && content_->activeSelf();
}
