/*
 * Shows a pop-up sheet with the pot and one row per seat. makeTemplate builds the empty panel,
 * awake starts the opening animation and listens for the back key, and Init then fills the rows
 * from the table it is given. The close button and the back key both go through OnUIClick to
 * Close, which plays the animation in reverse and destroys the node at its end.
 */
#include "table/ScoreSheetUI.h"

#include <algorithm>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "profile/IMGLoader.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/TableArt.h"

ScoreSheetUI* ScoreSheetUI::Inst = nullptr;

namespace {
constexpr double kOpenSeconds = 0.3;
constexpr float kRowHeight = 84;
constexpr float kFirstRowY = 130;

// Writes the sign itself and formats only the size of the change: -250 becomes a minus followed by
// FormatNumber(250). Zero gets no sign.
std::string signedChips(double change) {
    if (change == 0) return "0";
    std::string text(1, change > 0 ? '+' : '-');
    text += GS::FormatNumber(change > 0 ? change : -change);
    return text;
}
}  // namespace

engine::Template<ScoreSheetUI> ScoreSheetUI::makeTemplate() {
    return engine::Template<ScoreSheetUI>([](engine::Node* parent) {
        engine::Node* root = ui::node(parent, "ScoreSheetUI", {}, ui::kCanvasSize);
        root->addComponent<engine::GroupOpacity>();
        ui::backdrop(root, "Dim", "ui/dim", style::color(style::kDim));
        engine::Node* panel = ui::node(root, "Panel", {}, {880, 600});
        ui::image(panel, "PanelBG", "ui/panel", {}, {880, 600});
        // Added after the panel because awake looks up "Panel" under this node.
        auto* sheet = root->addComponent<ScoreSheetUI>();
        sheet->title = ui::label(panel, "title", "", {0, 255, 0}, {600, 56}, 40);
        sheet->potText = ui::label(panel, "potText", "", {0, 200, 0}, {600, 36}, 26);
        sheet->container = ui::node(panel, "container", {0, 0, 0}, {820, 440});
        ui::iconOn(ui::button(panel, "closeBtn", "Caption", {390, 255, 0}, {84, 84}, [sheet] { sheet->OnUIClick("close"); }),
                   "icons/close");
        return sheet;
    });
}

void ScoreSheetUI::awake() {
    Inst = this;
    backSub_ = engine::input().onBack.connect([this] { OnUIClick("close"); });
    engine::Node* panel = node()->findChild("Panel");
    // The tweens run towards full opacity and scale, so both have to start from zero.
    node()->getComponent<engine::GroupOpacity>()->setAlpha(0);
    engine::tweens().alpha(node(), 1, kOpenSeconds);
    panel->setLocalScale(engine::Vec3::zero());
    engine::tweens().scale(panel, engine::Vec3::one(), kOpenSeconds).setEase(engine::Ease::OutBack);
}

void ScoreSheetUI::onDestroy() {
    // The engine may already be gone at shutdown, and its input with it.
    if (engine::Engine::current()) engine::input().onBack.disconnect(backSub_);
    // A newer sheet may have taken Inst over, and that one must stay registered.
    if (Inst == this) Inst = nullptr;
}

void ScoreSheetUI::Init(const PlayUI& table) {
    const loc::playing& texts = GS::Inst->_localData.playing;
    title->setText(texts.SCORES);
    potText->setText(texts.Tokens + ": " + GS::FormatNumber(table._tableAmount));
    // Sorts a copy of the pointers, so the table's own seat order is untouched.
    std::vector<const SPlayer*> seats(table.playersData.begin(), table.playersData.end());
    std::sort(seats.begin(), seats.end(),
              [](const SPlayer* a, const SPlayer* b) { return a->posSeatIndex < b->posSeatIndex; });
    // Rows go down by 84 from 130, so four seats land at 130, 46, -38 and -122.
    float y = kFirstRowY;
    for (const SPlayer* seat : seats) {
        addRow(table, *seat, y);
        y -= kRowHeight;
    }
}

void ScoreSheetUI::addRow(const PlayUI& table, const SPlayer& seat, float y) {
    const loc::playing& texts = GS::Inst->_localData.playing;
    engine::Node* row = ui::node(container, "Row" + std::to_string(seat.posSeatIndex), {0, y, 0}, {820, kRowHeight - 6});
    engine::Image* picture = ui::image(row, "picture", kArtDefaultProfile, {-360, 0, 0}, {68, 68});
    picture->setRaycastTarget(false);
    // Takes the picture the seat already holds, so nothing is loaded again. The seat's profilePic
    // must have been set by its awake.
    picture->node()->addComponent<IMGLoader>()->LoadedImage(seat.profilePic->profileSprite());
    ui::label(row, "playerName", seat._player.username, {-200, 0, 0}, {240, 40}, 24);
    const size_t cards = seat.userInfo.player_cards.size();
    ui::label(row, "cards", texts.CardsLeft + ": " + std::to_string(cards), {10, 0, 0}, {160, 40}, 22);
    // Only a place above 0 means the seat has gone out; otherwise the column stays blank.
    const int place = table.tableScore.outPlace(seat._player._id);
    ui::label(row, "out", place > 0 ? texts.OUT + ": " + std::to_string(place) : "", {160, 0, 0}, {130, 40}, 22);
    const double change = table.tableScore.chipsChange(seat._player._id, seat._player.chips);
    engine::Label* chips = ui::label(row, "chipsText", signedChips(change), {320, 0, 0}, {160, 40}, 24);
    // Only a loss is shown in the danger colour; an unchanged total is gold like a win.
    chips->setColor(style::color(change < 0 ? style::kDanger : style::kGold));
}

void ScoreSheetUI::OnUIClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "close") Close();
}

// The back key stays connected until onDestroy, so it can arrive again during the 0.3 seconds of
// closing. The flag keeps that from starting the tweens a second time.
void ScoreSheetUI::Close() {
    if (closing_) return;
    closing_ = true;
    engine::tweens().alpha(node(), 0, kOpenSeconds);
    engine::tweens()
        .scale(node()->findChild("Panel"), engine::Vec3::zero(), kOpenSeconds)
        .setEase(engine::Ease::InBack)
        .onComplete([this] { node()->destroy(); });
}
