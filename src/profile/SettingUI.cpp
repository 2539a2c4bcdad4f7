/*
 * Builds the settings panel hidden, then shows and hides the same nodes instead of making new
 * ones. Create fills the labels and marks the stored table look; InitUI refreshes the switches and
 * fades the panel in; CloseSetting fades it out and restores its place among its siblings. Button
 * taps go through OnSettingBtnClick, which drops them while resetTap is set, and table tiles go to
 * OnTableSelection. The switch and language values live in GS, and the markers and labels mirror
 * them.
 */
#include "profile/SettingUI.h"

#include <cctype>

#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "profile/SettingsArt.h"
#include "profile/TableLook.h"

SettingUI* SettingUI::Inst = nullptr;

namespace {

engine::Label* caption(engine::Button* b, float fontSize = style::kFontButton) {
    auto* l = b->node()->findChild("Caption")->getComponent<engine::Label>();
    l->setFontSize(fontSize);
    return l;
}

// The marker a switch or a look tile shows while it is on.
engine::Node* marker(engine::Node* parent, const std::string& name, engine::Vec3 position) {
    engine::Node* n = ui::image(parent, name, kArtSwitchOn, position, {40, 40})->node();
    // The marker sits on top of its button or tile, so it must not catch the taps meant for them.
    n->getComponent<engine::Image>()->setRaycastTarget(false);
    return n;
}

}  // namespace

SettingUI* SettingUI::Create(engine::Node* parent) {
    registerSettingsArt(engine::Engine::current()->sprites());
    engine::Node* root = ui::node(parent, "SettingUI", {0, 0, 0}, ui::kCanvasSize);
    ui::backdrop(root, "_blurBG", "", style::color(style::kDim));
    auto* s = root->addComponent<SettingUI>();
    s->_UI = root->addComponent<engine::GroupOpacity>();
    s->panelRect = ui::image(root, "panelRect", "ui/panel", {0, 0, 0}, {880, 620})->node();
    engine::Node* p = s->panelRect;
    // The inner lambda keeps only the pointer, so the names passed must outlive the panel; the
    // string literals used here do.
    const auto click = [s](const char* name) { return [s, name] { s->OnSettingBtnClick(name); }; };

    s->SETTINGS = ui::label(p, "SETTINGS", "", {0, 262, 0}, {600, 60}, style::kFontTitle);
    ui::iconOn(ui::button(p, "closeBtn", "Caption", {392, 262, 0}, {84, 84}, click("close")), "icons/close");

    // The three switches: a name on the left, a switch button whose marker shows while it is on.
    struct Row {
        const char* button;
        const char* label;
        const char* marker;
        const char* code;
        engine::Label** text;
        engine::Node** on;
    };
    // The last two columns hold addresses of the panel's own fields, so the loop below fills those
    // fields directly. With y starting at 160 and falling by 90, the rows land at 160, 70 and -20.
    const Row rows[] = {
        {"soundBtn", "SoundEffect", "SoundOnOff", "sound", &s->SoundEffect, &s->SoundOnOff},
        {"musicBtn", "MusicEffect", "musicOnOff", "music", &s->MusicEffect, &s->musicOnOff},
        {"vibrateBtn", "VibrateEffect", "VibrateOnOff", "vibrate", &s->VibrateEffect, &s->VibrateOnOff}};
    float y = 160;
    for (const Row& row : rows) {
        *row.text = ui::label(p, row.label, "", {-250, y, 0}, {240, 56}, style::kFontBody + 4);
        engine::Button* b = ui::button(p, row.button, "", {-60, y, 0}, {112, 60}, click(row.code));
        *row.on = marker(b->node(), row.marker, {26, 0, 0});
        y -= 90;
    }

    // The language: its name, the arrows and the current code between them.
    s->Langauge = ui::label(p, "Langauge", "", {210, 160, 0}, {320, 56}, style::kFontBody + 4);
    ui::iconOn(ui::button(p, "prevBtn", "Caption", {110, 80, 0}, {84, 84}, click("prev")), "icons/prev");
    s->langauageType = ui::label(p, "langauageType", "", {210, 80, 0}, {110, 56}, style::kFontHeading);
    ui::iconOn(ui::button(p, "nextBtn", "Caption", {310, 80, 0}, {84, 84}, click("next")), "icons/next");

    // The table looks: one preview tile each, the chosen one marked.
    for (int i = 0; i < kTableLookCount; ++i) {
        // Tile i is centred at 90 + 120 * i, so tile 1 sits at 210. Markers are pushed in tile
        // order because showTableLook matches them by index.
        engine::Image* tile = ui::image(p, "tableLook" + std::to_string(i), tableLookPreview(i),
                                        {90.f + 120.f * static_cast<float>(i), -40, 0}, {108, 66});
        tile->node()->addComponent<engine::Button>()->onClick = [s, i] { s->OnTableSelection(i); };
        s->tableSelection.push_back(marker(tile->node(), "selected", {40, 22, 0}));
    }

    // The rules: a question mark, the same in every language.
    ui::iconOn(ui::button(p, "rulesBtn", "Caption", {-200, -180, 0}, {260, 84}, click("rules")), "icons/help");
    s->logOutBtn = ui::button(p, "logOutBtn", "Caption", {200, -180, 0}, {260, 70}, click("logout"));
    s->LogOut = caption(s->logOutBtn);
    s->version = ui::label(p, "version", "", {0, -260, 0}, {600, 40}, style::kFontCaption);

    // This has to follow the creation of the labels, since OnGameLocalization writes to them
    // without a null check.
    s->OnGameLocalization(GS::Inst ? GS::Inst->gameLanguage : GameLanguage::English);
    s->showTableLook(storedTableLook());
    ui::show(root, false);
    s->panelRect->setLocalScale(engine::Vec3::zero());
    return s;
}

void SettingUI::awake() {
    Inst = this;
    // CloseSetting puts the node back at this index, as InitUI may have made it the last sibling.
    childIndex = node()->siblingIndex();
    if (GS::Inst)
        languageSub_ = GS::Inst->OnUpdateLangauge.connect([this](GameLanguage l) { OnGameLocalization(l); });
}

void SettingUI::onDestroy() {
    // Zero stands for no subscription. The handler captures this, so it must be disconnected
    // before the object goes away.
    if (GS::Inst && languageSub_ != 0) GS::Inst->OnUpdateLangauge.disconnect(languageSub_);
    languageSub_ = 0;
    if (Inst == this) Inst = nullptr;
}

void SettingUI::OnGameLocalization(GameLanguage language) {
    if (!GS::Inst) return;
    const loc::settings& t = GS::Inst->_localData.settings;
    Langauge->setText(t.Langauge);
    LogOut->setText(t.LogOut);
    SoundEffect->setText(t.Sound);
    VibrateEffect->setText(t.Vibrate);
    SETTINGS->setText(t.SETTINGS);
    // The catalogue has no entry for music: the row keeps its English name.
    MusicEffect->setText("Music");
    version->setText(GS::Inst->_localData.versionLine(engine::phone().appVersion()));
    langauageType->setText(languageCode(language));
}

// English leaves the switch and shares the final "En" with any value that has no case.
std::string SettingUI::languageCode(GameLanguage language) {
    switch (language) {
        case GameLanguage::Panjabi:
            return "Pa";
        case GameLanguage::Hindi:
            return "Hi";
        case GameLanguage::English:
            break;
    }
    return "En";
}

GameLanguage SettingUI::nextLanguage(GameLanguage current, bool forward) {
    // Forward: English, Hindi, Panjabi and round again.
    static constexpr GameLanguage kOrder[] = {GameLanguage::English, GameLanguage::Hindi, GameLanguage::Panjabi};
    // A language missing from kOrder keeps index 0 and so steps as if it were English.
    int at = 0;
    for (int i = 0; i < 3; ++i)
        if (kOrder[i] == current) at = i;
    // Adding 2 modulo 3 is one step back: from English, (0 + 2) % 3 = 2 gives Panjabi. Forward
    // from Panjabi, (2 + 1) % 3 = 0 gives English.
    return kOrder[(at + (forward ? 1 : 2)) % 3];
}

// Reads the root's own scale, not panelRect's, so the scale tween on the panel does not change the
// answer.
bool SettingUI::isOpen() const {
    return node()->localScale().x == 1;
}

void SettingUI::guardTaps() {
    resetTap = true;
    // Without the cancel, a timer left from an earlier call could clear resetTap before the new
    // guard time is over.
    cancelInvoke("ResetTap");
    invoke("ResetTap", kTapGuard, [this] { resetTap = false; });
}

void SettingUI::showSwitches() {
    GS* gs = GS::Inst;
    SoundOnOff->setActive(gs->isSound);
    musicOnOff->setActive(gs->isMusic);
    VibrateOnOff->setActive(gs->isVibrate);
}

// An index that matches no tile leaves the markers off.
void SettingUI::showTableLook(int x) {
    for (size_t i = 0; i < tableSelection.size(); ++i) tableSelection[i]->setActive(static_cast<int>(i) == x);
}

void SettingUI::InitUI(bool siblingChange) {
    GS* gs = GS::Inst;
    if (!gs) return;
    gs->CustomeEvents("Settings");
    isSiblingChange = siblingChange;
    if (isSiblingChange) node()->setAsLastSibling();
    ui::show(node(), true);
    showSwitches();
    showTableLook(storedTableLook());
    // A close may still be fading; its tweens must go before the new ones start, or both would
    // drive the same alpha and scale.
    engine::tweens().kill(node());
    engine::tweens().kill(panelRect);
    _UI->setAlpha(0);
    engine::tweens().alpha(node(), 1, kFade);
    engine::tweens().scale(panelRect, engine::Vec3::one(), kFade);
    guardTaps();
    // Signing out is blocked during Play. The state is checked at each opening because the panel
    // is reused.
    logOutBtn->setInteractable(gs->currentState != UIState::Play);
    langauageType->setText(languageCode(gs->gameLanguage));
}

void SettingUI::CloseSetting() {
    if (!isOpen()) return;
    guardTaps();
    engine::tweens().kill(node());
    engine::tweens().kill(panelRect);
    engine::tweens().scale(panelRect, engine::Vec3::zero(), kFade);
    // Hiding and reordering wait for the end of the fade, so the panel stays visible until then.
    // The index from awake is restored whether or not InitUI moved the node.
    engine::tweens().alpha(node(), 0, kFade).onComplete([this] {
        ui::show(node(), false);
        node()->setSiblingIndex(childIndex);
    });
}

void SettingUI::OnSettingBtnClick(const std::string& name) {
    GS* gs = GS::Inst;
    if (resetTap || !gs) return;
    gs->PlaySFX(0);
    if (name == "sound") {
        gs->isSound = !gs->isSound;
        SoundOnOff->setActive(gs->isSound);
    } else if (name == "music") {
        gs->isMusic = !gs->isMusic;
        musicOnOff->setActive(gs->isMusic);
        gs->ApplyMusicSetting();
    } else if (name == "vibrate") {
        gs->isVibrate = !gs->isVibrate;
        VibrateOnOff->setActive(gs->isVibrate);
    } else if (name == "next" || name == "prev") {
        changeLanguage(name == "next");
    } else if (name == "rules") {
        CloseSetting();
        openRules(gs->currentState == UIState::Play);
    } else if (name == "logout") {
        signOut();
    } else if (name == "close") {
        CloseSetting();
    }
}

// Takes one step with nextLanguage, then updates the panel, the game, the stored preference and
// the server in turn. The preference holds the enum number, while the server gets the code in
// lower case: forward from English shows "Hi" and sends "hi".
void SettingUI::changeLanguage(bool forward) {
    GS* gs = GS::Inst;
    gs->gameLanguage = nextLanguage(gs->gameLanguage, forward);
    const std::string code = languageCode(gs->gameLanguage);
    langauageType->setText(code);
    gs->UpdateLanguage(gs->gameLanguage);
    engine::prefs().setInt("gameLanguage", static_cast<int>(gs->gameLanguage));
    engine::prefs().save();
    std::string lower = code;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    gs->SocketHandler_OnSocketEmit("LANG", Json{{"lang", lower}});
}

void SettingUI::signOut() {
    GS* gs = GS::Inst;
    // This test must come before session is set to None below. facebookLogOut runs whatever the
    // session was.
    if (gs->session == GameSession::gmail) googleSignOut();
    facebookLogOut();
    gs->session = GameSession::None;
    engine::prefs().setInt("session", static_cast<int>(GameSession::None));
    engine::prefs().save();
    GS::OpenScreenUI("LoginUI");
    CloseSetting();
}

void SettingUI::OnTableSelection(int x) {
    // Valid indices are 0 to kTableLookCount - 1; others are dropped before a sound is played or a
    // look is marked, stored or applied.
    if (!GS::Inst || x < 0 || x >= kTableLookCount) return;
    GS::Inst->PlaySFX(0);
    showTableLook(x);
    engine::prefs().setInt(kTableSelectKey, x);
    engine::prefs().save();
    applyTableLook(x);
}
