/*
 * Shows a notice with a request button while the player watches a table without a seat. update
 * compares the table's state with the panel and switches it when they differ, so no other code has
 * to open or close it. Create connects a language listener and a server handler, and onDestroy
 * releases both.
 */
#include "social/WatchingModeUI.h"

#include <iterator>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/scene/Widgets.h"
#include "lobby/LobbyLook.h"
#include "table/PlayUI.h"

WatchingModeUI* WatchingModeUI::Inst = nullptr;

namespace {
// The notice and its button in English, Panjabi and Hindi; the language documents have no such keys.
struct WatchingTexts {
    const char* watching;
    const char* askToPlay;
};
// Indexed by the numeric value of gameLanguage, so the rows must keep the order of that enum.
constexpr WatchingTexts kTexts[] = {
    {"You are watching this table", "ASK TO PLAY"},
    {"ਤੁਸੀਂ ਇਹ ਟੇਬਲ ਦੇਖ ਰਹੇ ਹੋ", "ਖੇਡਣ ਦੀ ਬੇਨਤੀ"},
    {"आप यह टेबल देख रहे हैं", "खेलने का अनुरोध"},
};
}  // namespace

WatchingModeUI* WatchingModeUI::Create(engine::Node* tableScreen) {
    engine::Node* root = ui::node(tableScreen, "WatchingModeUI", {0, 0, 0}, {0, 0});
    auto* w = root->addComponent<WatchingModeUI>();
    w->panel = ui::image(root, "watchingPanel", "ui/panel", {0, -250, 0}, {560, 120},
                         style::color(style::kPanel))->node();
    w->watchingTxt = ui::label(w->panel, "watchingTxt", "", {0, 28, 0}, {520, 40}, 24);
    engine::Button* ask = ui::button(w->panel, "askToPlayBtn", "Caption", {0, -24, 0}, {300, 60},
                                     [w] { w->OnUIBtnClick("asktoplay"); });
    w->askToPlayLbl = ask->node()->findChild("Caption")->getComponent<engine::Label>();
    w->askToPlayLbl->setFontSize(26);
    w->panel->setActive(false);
    // The listener holds a raw pointer to this object, so the slot is kept for disconnecting in
    // onDestroy.
    w->languageSlot_ = static_cast<int>(GS::Inst->OnUpdateLangauge.connect([w](GameLanguage) { w->OnLanguage(); }));
    // The server's receipt of the request to play.
    w->handlerId_ = GS::Inst->registerHandler("playReqSent", [](const Json& e) {
        GS::Inst->ShowToastMsg(GS::checkSTRINGParseAndGetValue(e, "message", "Request sent"), 2);
    });
    w->OnLanguage();
    return w;
}

void WatchingModeUI::awake() { Inst = this; }

void WatchingModeUI::onDestroy() {
    // GS may already be gone at shutdown, and an id below zero means nothing was registered.
    if (GS::Inst && languageSlot_ >= 0) GS::Inst->OnUpdateLangauge.disconnect(static_cast<uint64_t>(languageSlot_));
    if (GS::Inst && handlerId_ >= 0) GS::Inst->unregisterHandler(handlerId_);
    if (Inst == this) Inst = nullptr;
}

void WatchingModeUI::OnLanguage() {
    const auto language = static_cast<size_t>(GS::Inst->gameLanguage);
    // A language outside the table falls back to English; a negative value turns into a huge
    // size_t and is caught by the same test.
    const WatchingTexts& texts = kTexts[language < std::size(kTexts) ? language : 0];
    watchingTxt->setText(texts.watching);
    askToPlayLbl->setText(texts.askToPlay);
}

bool WatchingModeUI::isSpectator() {
    PlayUI* table = PlayUI::Inst;
    // A table whose player list is still empty does not count as watched, so the notice stays away
    // until players are known.
    return table && table->isShown() && !table->playersData.empty() && !table->hasLocalSeat();
}

void WatchingModeUI::update(double) {
    const bool show = isSpectator();
    // Acts only on a change, so the panel comes to the front once per showing and not on every
    // update.
    if (panel->activeSelf() != show) {
        panel->setActive(show);
        if (show) node()->setAsLastSibling();
    }
}

void WatchingModeUI::OnUIBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    // Tested again because the player may have got a seat since the last update, while the button
    // was still visible.
    if (code == "asktoplay" && isSpectator()) GS::Inst->SocketHandler_OnSocketEmit("playingReqForWatchUser", Json::object());
}
