#include "core/PreLoader.h"

#include "core/GS.h"
#include "core/LoginUI.h"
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

namespace {
// The English texts the link names (it knows no catalogue).
constexpr const char* kEnglishTexts[2] = {"Loading ...", "Connecting to server"};
// Where the spinner and the text sit on the request's card and below the cover's wordmark.
constexpr engine::Vec3 kCardSpinner{0, 40, 0}, kCardText{0, -60, 0};
constexpr engine::Vec3 kCoverSpinner{0, -196, 0}, kCoverText{0, -272, 0};
}  // namespace

PreLoader* PreLoader::Create(engine::Node* parent) {
    auto* root = ui::node(parent, "PreLoader", {0, 0, 0}, ui::kCanvasSize);
    auto* loader = root->addComponent<PreLoader>();
    loader->content_ = ui::node(root, "Loader", {0, 0, 0}, ui::kCanvasSize);
    // The backdrop keeps touches from the screens while a request waits.
    loader->dim_ = ui::backdrop(loader->content_, "Dim", "", style::color(style::kDim))->node();
    // Spinner and text on a card of their own, so they read over any screen; the card holds them
    // with the panel padding around.
    engine::Image* card = ui::image(loader->content_, "Card", "ui/panel", {0, 0, 0}, {560, 220});
    card->setRaycastTarget(false);
    loader->card_ = card->node();
    loader->spinner_ = ui::image(loader->content_, "Spinner", "ui/spinner", kCardSpinner, {96, 96})->node();
    loader->loadTxt = ui::label(loader->content_, "loadTxt", loader->loadindStr[0], kCardText, {520, 60});
    return loader;
}

void PreLoader::awake() {
    Inst = this;
    if (!GS::Inst) return;
    GS::Inst->hideLoadingIndicator = [this] { DisablePreloader(); };
    GS::Inst->showLoadingText = [this](const std::string& text) { showText(text); };
}

void PreLoader::onEnable() {
    if (GS::Inst && languageSub_ == 0)
        languageSub_ = GS::Inst->OnUpdateLangauge.connect([this](GameLanguage l) { OnGameLocalization(l); });
}

void PreLoader::onDisable() {
    if (GS::Inst && languageSub_ != 0) GS::Inst->OnUpdateLangauge.disconnect(languageSub_);
    languageSub_ = 0;
}

void PreLoader::onDestroy() {
    onDisable();
    if (GS::Inst) {
        GS::Inst->hideLoadingIndicator = nullptr;
        GS::Inst->showLoadingText = nullptr;
    }
    if (Inst == this) Inst = nullptr;
}

void PreLoader::start() {
    if (GS::Inst) OnGameLocalization(GS::Inst->gameLanguage);
    ui::show(node(), true);
    startRoutine(waitForConnection());
}

void PreLoader::OnGameLocalization(GameLanguage) {
    if (!GS::Inst) return;
    const loc::Alert& a = GS::Inst->_localData.Alert;
    const std::string before[2] = {loadindStr[0], loadindStr[1]};
    if (!a.Loading.empty()) loadindStr[0] = a.Loading;
    if (!a.Connectingtoserver.empty()) loadindStr[1] = a.Connectingtoserver;
    for (size_t i = 0; i < loadindStr.size(); ++i)
        if (loadTxt->text() == before[i]) loadTxt->setText(loadindStr[i]);
}

void PreLoader::showText(const std::string& text) {
    for (size_t i = 0; i < loadindStr.size(); ++i)
        if (text == kEnglishTexts[i]) return loadTxt->setText(loadindStr[i]);
    loadTxt->setText(text);
}

void PreLoader::setStartUpLook(bool on) {
    startUpLook_ = on;
    dim_->setActive(!on);
    card_->setActive(!on);
    spinner_->setLocalPosition(on ? kCoverSpinner : kCardSpinner);
    loadTxt->node()->setLocalPosition(on ? kCoverText : kCardText);
}

engine::Routine PreLoader::waitForConnection() {
    for (;;) {
        if (connectionUp()) {
            DisablePreloader();
            co_return;
        }
        // Over the cover it keeps below the wordmark; once a screen opens before the connection
        // (the login screen in direct mode) it dims that screen like a request.
        setStartUpLook(LoginUI::Inst && ui::shown(LoginUI::Inst->splashUI));
        std::uniform_int_distribution<int> pick(0, 1);
        loadTxt->setText(loadindStr[static_cast<size_t>(pick(random_))]);
        co_await engine::waitRealtime(1.0);
    }
}

void PreLoader::EnablePreloader(double limit, const std::string& text) {
    ui::show(node(), true);
    setStartUpLook(false);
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
