// The result screen, its rows, and the table's side of a result ("userWinner").
#include "table/WinUI.h"

#include <charconv>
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
#include "table/TableArt.h"
#include "table/TableLog.h"

WinUI* WinUI::Inst = nullptr;

namespace {
constexpr double kFadeInSeconds = 0.3;
constexpr int kVideoExtraSeconds = 15;
constexpr int kAdvertChancePercent = 40;
constexpr double kCoinDelaySeconds = 0.4;
constexpr double kLoaderLimitSeconds = 10;
constexpr float kRowHeight = 96;

// A winner as "winners" lists it: a number or a string of digits, quotes allowed around it.
std::optional<int> seatIndexOfWinner(const Json& element) {
    std::string text = element.is_string() ? element.get<std::string>() : element.dump();
    std::erase(text, '"');
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const Json& arrayOf(const Json& data, const char* key) {
    static const Json empty = Json::array();
    return data.contains(key) && data[key].is_array() ? data[key] : empty;
}

IMGLoader* addPicture(engine::Node* parent, const std::string& name, engine::Vec3 at,
                           engine::Vec2 size) {
    engine::Image* image = ui::image(parent, name, kArtDefaultProfile, at, size);
    image->setRaycastTarget(false);
    auto* view = image->node()->addComponent<IMGLoader>();
    view->setRound(true);
    return view;
}
}  // namespace

engine::Template<WinnerRend> WinnerRend::makeTemplate() {
    return engine::Template<WinnerRend>([](engine::Node* parent) {
        engine::Node* row = ui::node(parent, "WinnerRend", {}, {520, kRowHeight - 8});
        auto* rend = row->addComponent<WinnerRend>();
        rend->profileIMage = addPicture(row, "profileIMage", {-200, 0, 0}, {80, 80});
        rend->playerName = ui::label(row, "playerName", "", {-20, 0, 0}, {260, 40}, 26);
        rend->playerName->setRichText(false);  // a player's name is plain text
        rend->chipsText = ui::label(row, "chipsText", "", {190, 0, 0}, {140, 40}, 26);
        return rend;
    });
}

void WinnerRend::Init(const Json& entry, bool isLoadNew) {
    if (isLoadNew) profileIMage->LoadIMG(GS::checkSTRINGParseAndGetValue(entry, "pp", ""), false);
    playerName->setText(GS::checkSTRINGParseAndGetValue(entry, "name", ""));
    chipsText->setText(GS::FormatNumber(GS::checkDOUBLEParseAndGetValue(entry, "won", 0)));
}

engine::Template<WinUI> WinUI::makeTemplate() {
    return engine::Template<WinUI>([](engine::Node* parent) {
        engine::Node* root = ui::node(parent, "WinUI", {}, ui::kCanvasSize);
        auto* group = root->addComponent<engine::GroupOpacity>();
        ui::backdrop(root, "Dim", "ui/dim", style::color(style::kDim));
        engine::Node* panel = ui::node(root, "Panel", {}, {760, 600});
        ui::image(panel, "PanelBG", "ui/panel", {}, {760, 600});
        engine::Node* win = ui::label(panel, "winLbl", "YOU WON!", {0, 250, 0}, {600, 60}, 44)->node();
        engine::Node* over = ui::label(panel, "gameOverLbl", "GAME OVER", {0, 250, 0}, {600, 60}, 44)->node();
        engine::Node* container = ui::node(panel, "container", {0, 60, 0}, {540, 300});
        engine::Node* loser = ui::node(panel, "loserObj", {0, -125, 0}, {540, 100});
        ui::label(loser, "Caption", "Left with cards", {60, 0, 0}, {300, 40}, 24);
        IMGLoader* loserPic = addPicture(loser, "loserPic", {-200, 0, 0}, {80, 80});
        engine::Label* countDown = ui::label(panel, "countDownTxt", "", {0, -200, 0}, {600, 40}, 24);
        ui::button(panel, "continueBtn", "Caption", {-140, -262, 0}, {220, 64},
                   [root] { root->getComponent<WinUI>()->OnUIClick("continue"); });
        ui::button(panel, "exitBtn", "Caption", {140, -262, 0}, {220, 64},
                   [root] { root->getComponent<WinUI>()->OnUIClick("exit"); });
        panel->findChild("continueBtn/Caption")->getComponent<engine::Label>()->setText("CONTINUE");
        panel->findChild("exitBtn/Caption")->getComponent<engine::Label>()->setText("EXIT");
        auto* coins =
            ui::node(root, "coinParticalSys", {0, 200, 0}, {0, 0})->addComponent<engine::ParticleEmitter>();
        coins->startColor = style::color(style::kGold);
        coins->particleSize = 18;
        coins->lifetime = 1.4f;

        auto* controller = root->addComponent<WinUI>();
        controller->UI = group;
        controller->loserObj = loser;
        controller->winLbl = win;
        controller->gameOverLbl = over;
        controller->loserPic = loserPic;
        controller->globalClips = GS::Inst ? GS::Inst->globalClips : std::vector<engine::SoundClip>{};
        controller->globalSFX = GS::Inst ? GS::Inst->globalSFX : nullptr;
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
    changeAlpha(0);
    engine::tweens().value(node(), 0, 1, kFadeInSeconds, [this](float a) { changeAlpha(a); });
}

void WinUI::onDestroy() {
    if (PlayUI::Inst) PlayUI::Inst->ClearBlastShower();
    if (Inst == this) Inst = nullptr;
}

void WinUI::changeAlpha(float value) {
    UI->setAlpha(value);
}

void WinUI::OpenWinUI(const Json& data) {
    GS* gs = GS::Inst;
    PlayUI* table = PlayUI::Inst;
    isPractice = false;
    int seconds = gs->_config ? gs->_config->NRT : 0;
    if (!GS::checkSTRINGParseAndGetValue(data, "playVideo", "").empty()) {
        table->hooks.playTableVideo();
        seconds += kVideoExtraSeconds;
    } else if (table->random.Range(0, 99) < kAdvertChancePercent) {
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
        if (entry.is_object() && !entry.contains("w")) {
            loserPic->LoadIMG(GS::checkSTRINGParseAndGetValue(entry, "pp", ""), false);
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
        if (!found) continue;
        SPlayer* seat = table->seatBySi(si);
        WinnerRend* row = render.instantiate(container);
        const float y = container->size().y / 2 - kRowHeight / 2 -
                        kRowHeight * static_cast<float>(container->childCount() - 1);
        row->node()->setLocalPosition({0, y, 0});
        row->Init(*found, seat == nullptr);
        if (seat) {
            row->profileIMage->LoadedImage(seat->profilePic->profileSprite());
            seat->_player.chips = GS::checkDOUBLEParseAndGetValue(*found, "chips", seat->_player.chips);
            seat->ShowPlayerChip();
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
    for (int t = seconds; t > 0; --t) {
        countDownTxt->setText("New game starting in " + std::to_string(t) + " seconds.");
        co_await engine::waitRealtime(1.0);
    }
    Close();
}

void WinUI::EmitCoins() {
    const int count = PlayUI::Inst ? PlayUI::Inst->random.Range(15, 19) : 15;
    coinParticalSys->emit(count);
}

void WinUI::OnUIClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "continue") {
        Close();
    } else if (code == "exit") {
        if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(kLoaderLimitSeconds, "");
        GS::Inst->SocketHandler_OnSocketEmit("leaveTable", Json::object());
        Close();
    }
}

void WinUI::Close() {
    if (PlayUI::Inst) PlayUI::Inst->ClearBlastShower();
    node()->destroy();
}

void PlayUI::WinnerDeclare(const Json& data) {
    if (!data.is_object()) {
        tableLog("userWinner dropped: payload is not an object");
        return;
    }
    centerChip->setActive(false);
    WinUI* result = GS::Inst->winPrefeb.instantiate(node());
    if (!result) return;
    result->node()->setAsLastSibling();
    result->OpenWinUI(data);
}

void PlayUI::GenerateBlastShower() {
    ClearBlastShower();
    engine::Node* top = engine::Engine::current()->root();
    if (engine::Node* shower = goldenBlastShower.instantiate(top)) {
        shower->setAsLastSibling();
        blast = engine::NodeRef(shower);
    }
}

void PlayUI::ClearBlastShower() {
    if (blast.alive()) blast->destroy();
    blast = {};
}
