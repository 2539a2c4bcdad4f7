// The result screen, its rows, and the table's side of a result ("userWinner").
#include "table/WinUI.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "profile/IMGLoader.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/ResultArt.h"
#include "table/TableArt.h"
#include "table/TableLog.h"

WinUI* WinUI::Inst = nullptr;

namespace {
constexpr double kFadeInSeconds = 0.3;
// Added to the countdown when the result comes with a video, so the next game waits longer.
constexpr int kVideoExtraSeconds = 15;
constexpr int kAdvertChancePercent = 40;
// Longer than the 0.3 second fade-in, so the coins burst over a screen that is already visible.
constexpr double kCoinDelaySeconds = 0.4;
constexpr double kLoaderLimitSeconds = 10;

// The panel holds four winners (a five-seat game) above the player left with cards, the countdown
// and the buttons; the buttons keep kSpace3 to the panel's lower edge.
constexpr engine::Vec2 kPanelSize{800, 640};
constexpr float kRowHeight = 68;
// Six units less than the row step, which leaves a gap between neighbouring rows.
constexpr engine::Vec2 kRowSize{640, kRowHeight - 6};
constexpr engine::Vec3 kHeadlinePosition{0, 262, 0};
constexpr engine::Vec3 kContainerPosition{0, 84, 0};
// Four rows of 68 make 272; centred at y 84, the container reaches from 220 down to -52.
constexpr engine::Vec2 kContainerSize{640, 4 * kRowHeight};
constexpr engine::Vec3 kLoserPosition{0, -130, 0};
constexpr engine::Vec3 kCountdownPosition{0, -190, 0};
constexpr engine::Vec2 kButtonSize{240, style::kButtonHeight};
// Measured up from the panel's lower edge at -320: the margin first, then half a button, because
// positions are those of centres.
constexpr float kButtonY = -kPanelSize.y / 2 + style::kSpace3 + 4 + kButtonSize.y / 2;
// Within a row: medal, picture, name, chip and the change.
constexpr float kMedalX = -284, kPictureX = -218, kNameX = -20, kChipX = 172, kChangeX = 257;

// A winner as "winners" lists it: a number or a string of digits, quotes allowed around it.
std::optional<int> seatIndexOfWinner(const Json& element) {
    // A string gives its content and anything else its JSON text, so 2, "2" and a "2" with extra
    // quotes inside end up as the same digits.
    std::string text = element.is_string() ? element.get<std::string>() : element.dump();
    std::erase(text, '"');
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "2x", 2.5 and an empty string give no index instead
    // of a partial one.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const Json& arrayOf(const Json& data, const char* key) {
    // Static because the function returns a reference; a local array would be gone by the time the
    // caller loops over it. In the other case the result points into data, which must outlive it.
    static const Json empty = Json::array();
    return data.contains(key) && data[key].is_array() ? data[key] : empty;
}

IMGLoader* addPicture(engine::Node* parent, const std::string& name, engine::Vec3 at, engine::Vec2 size) {
    engine::Image* image = ui::image(parent, name, kArtDefaultProfile, at, size);
    // The picture takes no touches, so it cannot block what lies beneath it.
    image->setRaycastTarget(false);
    auto* view = image->node()->addComponent<IMGLoader>();
    view->setRound(true);
    return view;
}

engine::Image* addArt(engine::Node* parent, const std::string& name, const std::string& picture, engine::Vec3 at,
                      engine::Vec2 size) {
    engine::Image* image = ui::image(parent, name, {}, at, size);
    // An empty name leaves the image without a sprite; the medal starts this way until SetPlace
    // chooses one.
    image->setSprite(picture.empty() ? nullptr : tableSprite(picture));
    image->setRaycastTarget(false);
    return image;
}

// A row's surface, and over it the gold frame that marks the local player's own row.
engine::Node* addRowSurface(engine::Node* row) {
    // Called before the row's other parts are added, so the surface and the frame stay behind the
    // medal, picture and texts.
    addArt(row, "rowBG", kArtStatusPanel, {}, kRowSize);
    engine::Node* own = addArt(row, "ownHighlight", kArtChipLabel, {}, kRowSize)->node();
    own->setActive(false);
    return own;
}

// A name from the server: plain text, left-aligned after the picture.
engine::Label* addName(engine::Node* row) {
    engine::Label* name = ui::label(row, "playerName", "", {kNameX, 0, 0}, {300, 40}, style::kFontBody);
    // With rich text off, markup typed into a player's name shows as plain characters and cannot
    // restyle the row.
    name->setRichText(false);
    name->setAlignment(engine::TextAlign::Left);
    return name;
}
}  // namespace

std::string signedChips(double change) {
    // Zero is handled first, because the test below would give it a minus sign.
    if (change == 0) return "0";
    std::string text = change > 0 ? "+" : "\u2212";  // a real minus sign, as wide as the plus
    // The sign is already written, so the amount goes in without its own: -1500 becomes the minus
    // followed by the formatted 1500.
    text += GS::FormatNumber(std::abs(change));
    return text;
}

// Builds the row and wires its fields; the content comes later from Init, SetPlace and SetOwn.
engine::Template<WinnerRend> WinnerRend::makeTemplate() {
    return engine::Template<WinnerRend>([](engine::Node* parent) {
        registerResultArt();
        engine::Node* row = ui::node(parent, "WinnerRend", {}, kRowSize);
        auto* rend = row->addComponent<WinnerRend>();
        rend->ownHighlight = addRowSurface(row);
        rend->medal = addArt(row, "medal", {}, {kMedalX, 0, 0}, {48, 48});
        // The number is a child of the medal's node, so it sits centred on the medal and moves
        // with it.
        rend->placeTxt = ui::label(rend->medal->node(), "placeTxt", "", {}, {48, 48}, style::kFontBody);
        rend->profileIMage = addPicture(row, "profileIMage", {kPictureX, 0, 0}, {56, 56});
        rend->playerName = addName(row);
        addArt(row, "chipIcon", kArtChipStack, {kChipX, 0, 0}, {34, 26});
        rend->chipsText = ui::label(row, "chipsText", "", {kChangeX, 0, 0}, {130, 40}, style::kFontButton);
        rend->chipsText->setAlignment(engine::TextAlign::Left);
        rend->chipsText->setColor(style::color(style::kTextGold));
        return rend;
    });
}

void WinnerRend::Init(const Json& entry, bool isLoadNew) {
    // The picture is fetched only when the caller has no seat to take a loaded one from; otherwise
    // OpenWinUI hands over the seat's sprite right after this call.
    if (isLoadNew) profileIMage->LoadIMG(GS::checkSTRINGParseAndGetValue(entry, "pp", ""), false);
    playerName->setText(GS::checkSTRINGParseAndGetValue(entry, "name", ""));
    chipsText->setText(signedChips(GS::checkDOUBLEParseAndGetValue(entry, "won", 0)));
}

void WinnerRend::SetPlace(int place) {
    const std::string picture = medalPicture(place);
    medal->setSprite(picture.empty() ? nullptr : tableSprite(picture));
    // Disables the image, not its node: the place number is a child of that node and must stay
    // visible.
    medal->setEnabled(!picture.empty());
    placeTxt->setText(std::to_string(place));
    // Dark-on-gold text suits a medal; a number standing alone takes the secondary colour to be
    // read against the row.
    placeTxt->setColor(style::color(picture.empty() ? style::kTextSecondary : style::kTextOnGold));
}

void WinnerRend::SetOwn(bool own) { ownHighlight->setActive(own); }

engine::Template<WinUI> WinUI::makeTemplate() {
    return engine::Template<WinUI>([](engine::Node* parent) {
        const loc::playing& texts = GS::Inst->_localData.playing;
        engine::Node* root = ui::node(parent, "WinUI", {}, ui::kCanvasSize);
        // The opacity group sits on the root, so the fade covers the dim backdrop as well as the
        // panel.
        auto* group = root->addComponent<engine::GroupOpacity>();
        ui::backdrop(root, "Dim", "ui/dim", style::color(style::kDim));
        engine::Node* panel = ui::node(root, "Panel", {}, kPanelSize);
        ui::image(panel, "PanelBG", "ui/panel", {}, kPanelSize);
        // Both headlines share one position, so OpenWinUI must leave exactly one of them active.
        auto headline = [&](const std::string& name, const std::string& text) {
            engine::Label* l = ui::label(panel, name, text, kHeadlinePosition, {640, 60}, style::kFontTitle);
            l->setColor(style::color(style::kTextGold));
            return l->node();
        };
        engine::Node* win = headline("winLbl", texts.YOUWON);
        engine::Node* over = headline("gameOverLbl", texts.GAMEOVER);
        engine::Node* container = ui::node(panel, "container", kContainerPosition, kContainerSize);

        engine::Node* loser = ui::node(panel, "loserObj", kLoserPosition, kRowSize);
        engine::Node* loserHighlight = addRowSurface(loser);
        ui::label(loser, "Caption", texts.LeftWithCards, {0, kRowHeight / 2 + 20, 0}, {640, 34}, style::kFontBody)
            ->setColor(style::color(style::kTextSecondary));
        addArt(loser, "cardsIcon", kArtCardBack, {kMedalX, 0, 0}, {32, 45});
        IMGLoader* loserPic = addPicture(loser, "loserPic", {kPictureX, 0, 0}, {56, 56});
        engine::Label* loserName = addName(loser);

        engine::Label* countDown =
            ui::label(panel, "countDownTxt", "", kCountdownPosition, {640, 36}, style::kFontBody);
        countDown->setColor(style::color(style::kTextSecondary));
        const float buttonX = kButtonSize.x / 2 + style::kSpace2;
        // Playing on is the screen's main action.
        ui::primary(ui::button(panel, "continueBtn", "Caption", {-buttonX, kButtonY, 0}, kButtonSize,
                               [root] { root->getComponent<WinUI>()->OnUIClick("continue"); }));
        // The handlers look the controller up at the click, since it is added to the root only
        // after the buttons are made.
        ui::button(panel, "exitBtn", "Caption", {buttonX, kButtonY, 0}, kButtonSize,
                   [root] { root->getComponent<WinUI>()->OnUIClick("exit"); });
        panel->findChild("continueBtn/Caption")->getComponent<engine::Label>()->setText(texts.CONTINUE);
        panel->findChild("exitBtn/Caption")->getComponent<engine::Label>()->setText(texts.EXIT);
        // Emits nothing by itself in this code; EmitCoins triggers the burst. It hangs on the
        // root, not the panel, and is made after it.
        auto* coins =
            ui::node(root, "coinParticalSys", {0, 200, 0}, {0, 0})->addComponent<engine::ParticleEmitter>();
        coins->startColor = style::color(style::kGold);
        coins->particleSize = 18;
        coins->lifetime = 1.4f;

        // Added once the parts exist. UI must be set before start() runs, because changeAlpha uses
        // it unchecked.
        auto* controller = root->addComponent<WinUI>();
        controller->UI = group;
        controller->loserObj = loser;
        controller->winLbl = win;
        controller->gameOverLbl = over;
        controller->loserPic = loserPic;
        controller->loserName = loserName;
        controller->loserHighlight = loserHighlight;
        controller->globalClips = GS::Inst->globalClips;
        controller->globalSFX = GS::Inst->globalSFX;
        controller->render = WinnerRend::makeTemplate();
        controller->container = container;
        controller->coinParticalSys = coins;
        controller->countDownTxt = countDown;
        return controller;
    });
}

void WinUI::awake() {
    Inst = this;
}

void WinUI::start() {
    // Set to transparent at once, so the screen does not flash at full opacity before the tween's
    // first step.
    changeAlpha(0);
    engine::tweens().value(node(), 0, 1, kFadeInSeconds, [this](float a) { changeAlpha(a); });
}

void WinUI::onDestroy() {
    // Covers a screen destroyed by something other than Close. After Close this is a second call,
    // which finds nothing left to remove.
    if (PlayUI::Inst) PlayUI::Inst->ClearBlastShower();
    // A newer screen may have put itself in Inst already; an older one going away must not erase
    // it.
    if (Inst == this) Inst = nullptr;
}

void WinUI::changeAlpha(float value) {
    UI->setAlpha(value);
}

// Needs a live PlayUI::Inst and GS::Inst, and data that is an object, which WinnerDeclare checks.
// The order of "winners" decides the places, while "pi" supplies names, pictures and chips.
void WinUI::OpenWinUI(const Json& data) {
    GS* gs = GS::Inst;
    PlayUI* table = PlayUI::Inst;
    isPractice = false;
    // Without a configuration the countdown starts from 0. With an NRT of 10 and a video it runs
    // 10 + 15 = 25 seconds.
    int seconds = gs->_config ? gs->_config->NRT : 0;
    if (!GS::checkSTRINGParseAndGetValue(data, "playVideo", "").empty()) {
        table->hooks.playTableVideo();
        seconds += kVideoExtraSeconds;
    } else if (table->random.Range(0, 99) < kAdvertChancePercent) {
        // Range includes both ends, so 0 to 99 is a hundred values and the 40 from 0 to 39 show
        // the advert. A result with a video never gets here.
        table->hooks.showInterstitial();
    }

    std::vector<int> winners;
    for (const Json& element : arrayOf(data, "winners")) {
        if (std::optional<int> si = seatIndexOfWinner(element)) {
            winners.push_back(*si);
        } else {
            tableLog("userWinner: winner " + element.dump() + " is not a seat index; skipped");
        }
    }

    startRoutine(TimerStart(seconds));

    const Json& entries = arrayOf(data, "pi");
    for (const Json& entry : entries) {
        // The player left with cards is recognised by an entry without "w"; the first such entry
        // is taken.
        if (entry.is_object() && !entry.contains("w")) {
            loserPic->LoadIMG(GS::checkSTRINGParseAndGetValue(entry, "pp", ""), false);
            loserName->setText(GS::checkSTRINGParseAndGetValue(entry, "name", ""));
            const SPlayer* seat = table->seatBySi(GS::checkINTParseAndGetValue(entry, "si", 0));
            loserHighlight->setActive(seat && seat->isLocalUser());
            break;
        }
    }

    bool localWon = false;
    for (int si : winners) {
        const Json* found = nullptr;
        for (const Json& entry : entries) {
            if (entry.is_object() && GS::checkINTParseAndGetValue(entry, "si", 0) == si) {
                found = &entry;
                break;
            }
        }
        // A winner without an entry in "pi" has nothing to show and gets no row.
        if (!found) continue;
        SPlayer* seat = table->seatBySi(si);
        WinnerRend* row = render.instantiate(container);
        // The new row is already counted among the children, hence the minus one. With a height of
        // 272 the rows land at 102, 34, -34 and -102.
        const float y = container->size().y / 2 - kRowHeight / 2 -
                        kRowHeight * static_cast<float>(container->childCount() - 1);
        row->node()->setLocalPosition({0, y, 0});
        row->Init(*found, seat == nullptr);
        // The child count includes this row, so the first row made is place 1.
        row->SetPlace(static_cast<int>(container->childCount()));
        row->SetOwn(seat && seat->isLocalUser());
        if (seat) {
            // Reuses the sprite the seat already shows instead of loading the picture again.
            row->profileIMage->LoadedImage(seat->profilePic->profileSprite());
            // A missing "chips" falls back to the seat's present balance, so the redraw below does
            // not drop it to zero.
            seat->_player.chips = GS::checkDOUBLEParseAndGetValue(*found, "chips", seat->_player.chips);
            seat->ShowPlayerChip();
            // Set only for a winner who has both an entry and a seat; the headline and the
            // celebration depend on it.
            if (seat->isLocalUser()) localWon = true;
        }
    }

    winLbl->setActive(localWon);
    gameOverLbl->setActive(!localWon);
    if (localWon) {
        table->PlayVoiceSFX(0);
        table->GenerateBlastShower();
        invoke("EmitCoins", kCoinDelaySeconds, [this] { EmitCoins(); });
    }
    table->CleanPlay(true);
}

engine::Routine WinUI::TimerStart(int seconds) {
    // The text is set before the wait, so 3 shows as 3, 2, 1 for a second each and then the screen
    // closes. Zero skips the loop and closes directly.
    for (int t = seconds; t > 0; --t) {
        countDownTxt->setText(GS::Inst->_localData.nextGameCountdownText(t));
        // Real time, so the countdown keeps pace even if game time is slowed or paused.
        co_await engine::waitRealtime(1.0);
    }
    Close();
}

void WinUI::EmitCoins() {
    // Between 15 and 19 coins, both included; a fixed 15 when the table is already gone.
    const int count = PlayUI::Inst ? PlayUI::Inst->random.Range(15, 19) : 15;
    coinParticalSys->emit(count);
}

void WinUI::OnUIClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "continue") {
        // Continuing sends no request; it just uncovers the table.
        Close();
    } else if (code == "exit") {
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(kLoaderLimitSeconds, "");
        GS::Inst->SocketHandler_OnSocketEmit("leaveTable", Json::object());
        // Closes without waiting for the server's answer to "leaveTable".
        Close();
    }
}

void WinUI::Close() {
    // The shower hangs under the engine's root, not under this node, so destroying the screen
    // would leave it behind.
    if (PlayUI::Inst) PlayUI::Inst->ClearBlastShower();
    node()->destroy();
}

void PlayUI::WinnerDeclare(const Json& data) {
    // Checked before anything on the table changes, so a dropped payload leaves the pot and the
    // screen as they were.
    if (!data.is_object()) {
        tableLog("userWinner dropped: payload is not an object");
        return;
    }
    // Hides the pot; the first boot that lands in the next collection shows it again through
    // collectChip::FinishCollect.
    centerChip->setActive(false);
    WinUI* result = GS::Inst->winPrefeb.instantiate(node());
    if (!result) return;
    // Moved to the end of the table's children so that it is drawn over them.
    result->node()->setAsLastSibling();
    result->OpenWinUI(data);
}

void PlayUI::GenerateBlastShower() {
    // Removes a shower still running, so blast refers to the only one and none is left without an
    // owner.
    ClearBlastShower();
    engine::Node* top = engine::Engine::current()->root();
    if (engine::Node* shower = goldenBlastShower.instantiate(top)) {
        shower->setAsLastSibling();
        // Held as a NodeRef so that ClearBlastShower can tell whether the node still exists before
        // destroying it.
        blast = engine::NodeRef(shower);
    }
}

void PlayUI::ClearBlastShower() {
    if (blast.alive()) blast->destroy();
    // Resetting the reference makes repeated calls harmless; Close and onDestroy both end up here.
    blast = {};
}
