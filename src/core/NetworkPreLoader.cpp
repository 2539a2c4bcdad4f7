/*
 * Shows and hides the connection icon and the no-network notice by comparing the socket flag with
 * the root's scale on every update. Create() builds the nodes and hides them; the captions come
 * from GS at start and again at each language change, through a signal held between onEnable and
 * onDisable.
 */
#include "core/NetworkPreLoader.h"

#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/scene/Image.h"

NetworkPreLoader* NetworkPreLoader::Inst = nullptr;

NetworkPreLoader* NetworkPreLoader::Create(engine::Node* parent) {
    auto* root = ui::node(parent, "NetworkPreLoader", {0, 0, 0}, ui::kCanvasSize);
    auto* indicator = root->addComponent<NetworkPreLoader>();
    indicator->FullImage = ui::backdrop(root, "FullImage", "ui/noNetwork", style::color(style::kPanel))
                               ->node();
    indicator->msg1 = ui::label(indicator->FullImage, "msg1", "", {0, 40, 0}, {900, 60}, 40);
    indicator->msg2 = ui::label(indicator->FullImage, "msg2", "", {0, -40, 0}, {900, 100});
    indicator->wifiIndicator = ui::image(root, "wifiIndicator", "ui/wifi", {560, 300, 0}, {64, 64})->node();
    indicator->FullImage->setActive(false);
    indicator->wifiIndicator->setActive(false);
    ui::show(root, false);
    return indicator;
}

void NetworkPreLoader::awake() {
    Inst = this;
}

void NetworkPreLoader::onDestroy() {
    // Drops the language subscription, whose handler captures this; if onDisable has already run,
    // the zero id makes this call do nothing.
    onDisable();
    if (Inst == this) Inst = nullptr;
}

void NetworkPreLoader::start() {
    if (GS::Inst) OnGameLocalization(GS::Inst->gameLanguage);
}

void NetworkPreLoader::onEnable() {
    if (GS::Inst && languageSub_ == 0)
        languageSub_ = GS::Inst->OnUpdateLangauge.connect([this](GameLanguage l) { OnGameLocalization(l); });
}

void NetworkPreLoader::onDisable() {
    if (GS::Inst && languageSub_ != 0) GS::Inst->OnUpdateLangauge.disconnect(languageSub_);
    languageSub_ = 0;
}

// Writes to both labels, so it must not run before Create() has set them.
void NetworkPreLoader::OnGameLocalization(GameLanguage) {
    if (!GS::Inst) return;
    _localData = GS::Inst->_localData;
    msg1->setText(_localData.Alert.msg1);
    msg2->setText(_localData.Alert.msg2 + _localData.Alert.msg3);
}

void NetworkPreLoader::update(double) {
    GS* gs = GS::Inst;
    if (!gs) return;
    // The scale serves as the shown state: 1 with the flag set, or 0 with it clear, means there is
    // nothing to do this frame. internetAvail() is therefore asked only while the indicator is
    // coming up.
    const float scale = node()->localScale().x;
    if (gs->isSocketDisconnect && scale != 1) {
        ui::show(node(), true);
        wifiIndicator->setActive(true);
        if (!gs->internetAvail()) FullImage->setActive(true);
    } else if (!gs->isSocketDisconnect && scale != 0) {
        ui::show(node(), false);
        wifiIndicator->setActive(false);
        FullImage->setActive(false);
    }
}

bool NetworkPreLoader::isShown() const {
    return ui::shown(node());
}

void NetworkPreLoader::TemporaryHideIcon() {
    startRoutine(hideIconFor(5.0));
}

engine::Routine NetworkPreLoader::hideIconFor(double seconds) {
    ui::show(wifiIndicator, false);
    co_await engine::waitRealtime(seconds);
    ui::show(wifiIndicator, true);
}
