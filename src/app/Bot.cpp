#include "app/Bot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/Client.h"
#include "core/AlertUI.h"
#include "core/GS.h"
#include "core/LoginUI.h"
#include "core/PreLoader.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/media/VideoPlayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Widgets.h"
#include "engine/time/Tween.h"
#include "lobby/DashboardUI.h"
#include "lobby/PrivateUI.h"
#include "lobby/StakeLadder.h"
#include "table/CardCell.h"
#include "table/PlayUI.h"
#include "table/StreamVideo.h"

namespace {

constexpr double kDoubleTapGap = 0.1;  // under the 0.4 s the card view takes as a double tap
constexpr double kDoubleTapLimit = 0.35;  // the latest second touch, with a frame to spare
constexpr float kSwipeThresholds = 4;     // a swipe's length, in the dispatcher's drag thresholds
constexpr double kAlertFade = 1.5;  // longer than the alert's fade-out
constexpr double kRejoinWait = 5;  // seconds the dashboard is left alone while our table comes back
constexpr std::uint64_t kVideoFramesWatched = 30;  // a second of the table video
constexpr double kVideoPatience = 8;               // real seconds for a video that does not start

bool visible(const engine::Node* n) {
    for (const engine::Node* p = n; p; p = p->parent()) {
        if (!p->activeInHierarchy()) return false;
        const engine::Vec3 s = p->localScale();
        if (s.x == 0 || s.y == 0) return false;
    }
    return true;
}

}  // namespace

Bot::Bot(Client& client, BotOptions options)
    : client_(client), options_(std::move(options)), random_(options_.seed) {
    updateSub_ = client_.engine().onUpdate.connect([this](double) { onFrame(); });
    GS& gs = client_.gs();
    subscriber_ = gs.OnSocketResponse.size();
    gs.OnSocketResponse.push_back([this](const Json& obj) { onEvent(obj); });
}

Bot::~Bot() {
    client_.engine().onUpdate.disconnect(updateSub_);
    GS& gs = client_.gs();
    if (subscriber_ < gs.OnSocketResponse.size()) gs.OnSocketResponse[subscriber_] = nullptr;
}

void Bot::fail(const std::string& why) {
    if (outcome_ != Outcome::Playing) return;
    outcome_ = Outcome::Failed;
    failure_ = why;
}

void Bot::onEvent(const Json& obj) {
    if (!obj.is_object() || !obj.contains("data") || !obj["data"].is_object()) return;
    const Json& envelope = obj["data"];
    const std::string en = GS::checkSTRINGParseAndGetValue(envelope, "en", "");
    // The game's handlers ran before this one: after a turn's start the table knows whose it is.
    const bool myTurn = PlayUI::Inst && PlayUI::Inst->isMyTurn;
    const bool othersMove = seated_ && (en == "throwCard" || (en == "UTS" && !myTurn));
    if (!othersMove) client_.engine().requestFrameAt(client_.engine().clock().realTime());
    const std::string status = GS::checkSTRINGParseAndGetValue(envelope, "status", "");
    if (status == "error" || !envelope.contains("status")) {
        // Counted, not fatal: a refusal leaves the screens as they were and the bot tries again.
        ++refusals_;
        rejoiningSince_ = -1;
        return;
    }
    if (en == "GAME_LOGIN") {
        // A login answer that names no table: whatever table we sat at is gone (a server restart).
        const Json empty = Json::object();
        const Json& d = envelope.contains("data") && envelope["data"].is_object() ? envelope["data"] : empty;
        if (GS::checkSTRINGParseAndGetValue(d, "tbid", "").empty()) seated_ = false;
        else rejoiningSince_ = client_.engine().clock().realTime();
    } else if (en == "GT") {
        seated_ = true;
        rejoiningSince_ = -1;
        everSeated_ = true;
    } else if (en == "userWinner" && seated_) {
        ++games_;
    } else if (en == "leaveTable" || en == "leaveRoom") {
        const Json empty = Json::object();
        const Json& d = envelope.contains("data") && envelope["data"].is_object() ? envelope["data"] : empty;
        if (en == "leaveRoom" || GS::checkSTRINGParseAndGetValue(d, "uid", "") == client_.gs()._myDetail._id) {
            seated_ = false;
            if (leaving_ && games_ >= options_.games) outcome_ = Outcome::Done;
        }
    }
}

void Bot::onFrame() {
    if (outcome_ != Outcome::Playing) return;
    const double now = client_.engine().clock().realTime();
    if (secondTapAt_ >= 0 && now >= secondTapAt_) {
        // The raised card moved a little: touch it where it is now. Cards picked up from the table
        // fly over the hand for half a second and may hide it: touch again as soon as it shows,
        // while the card still takes the touch as the second of two.
        if (auto at = touchPoint(secondTap_.get())) {
            secondTapAt_ = -1;
            tapAt(*at);
            client_.engine().requestFrameAt(nextTouch_);
        } else if (now - firstTapAt_ < kDoubleTapLimit) {
            client_.engine().requestFrameAt(now);
        } else {
            secondTapAt_ = -1;
            nextTouch_ = now;
            client_.engine().requestFrameAt(now);
        }
        return;
    }
    if (secondTapAt_ >= 0 || now < nextTouch_) return;
    if (act()) {
        nextTouch_ = now + options_.touchGap;
        // An idling frame loop looks at the screens again when the next touch is due.
        client_.engine().requestFrameAt(secondTapAt_ >= 0 ? secondTapAt_ : nextTouch_);
    }
}

bool Bot::act() {
    if (actAlert()) return true;
    // A full-screen advert covers every screen until it is closed.
    if (engine::Node* ad = find(client_.engine().root(), "adCloseBtn")) return tap(ad, "adCloseBtn");
    switch (client_.gs().currentState) {
        case UIState::Login: return actLogin();
        case UIState::Dashboard: return actDashboard();
        case UIState::Play: return actTable();
        default: return false;
    }
}

bool Bot::actAlert() {
    AlertUI* a = AlertUI::Inst;
    if (!a || !ui::shown(a->node())) return false;
    // An answered alert fades out; touching it again would restart the fade.
    const double now = client_.engine().clock().realTime();
    if (now < alertAnsweredAt_ + kAlertFade) return true;
    alertAnsweredAt_ = now;
    if (a->bgAlert && a->bgAlert->activeInHierarchy()) return tap(find(a->bgAlert, "OKBtn"), "OKBtn");
    if (a->exitAlert && a->exitAlert->activeInHierarchy()) {
        // Only the table exit we asked for is confirmed; a quit question is answered no.
        const bool ours = leaving_ && a->exitKind() == AlertUI::ExitKind::LeaveTable;
        return tap(find(a->exitAlert, ours ? "YESBtn" : "NOBtn"), ours ? "YESBtn" : "NOBtn");
    }
    if (a->videoAlert && a->videoAlert->activeInHierarchy()) return tap(find(a->videoAlert, "CancelBtn"), "CancelBtn");
    // Permissions asked for are granted, as a player who wants the table's voice would.
    if (a->permissionAlert && a->permissionAlert->activeInHierarchy())
        return tap(find(a->permissionAlert, "continueBtn"), "continueBtn");
    return false;
}

bool Bot::actLogin() {
    if (PreLoader::Inst && PreLoader::Inst->isShown()) return false;
    LoginUI* login = LoginUI::Inst;
    return login && tap(find(login->node(), "GuestBtn"), "GuestBtn");
}

bool Bot::actDashboard() {
    DashboardUI* dash = DashboardUI::Inst;
    if (!dash) return false;
    if (everSeated_ && !seated_ && games_ >= options_.games) {
        outcome_ = Outcome::Done;
        return false;
    }
    if (PreLoader::Inst && PreLoader::Inst->isShown()) return false;
    // Back to our table: wait for it (a few seconds at most, in case it never comes).
    if (rejoiningSince_ >= 0 && client_.engine().clock().realTime() < rejoiningSince_ + kRejoinWait) return false;
    if (engine::Node* chooser = find(dash->node(), "PrivateUI")) return actChooser(chooser);
    // The welcome popup, the bonus wheel and the like close through their own buttons.
    for (const char* close : {"closeBtn", "CloseBtn", "OKBtn", "collectBtn"}) {
        engine::Node* n = find(dash->node(), close);
        if (n && n->parent() != dash->node() && tap(n, close)) return true;
    }
    const char* mode = options_.privateTable.empty() ? "PlayNowBtn" : "PrivateTableBtn";
    return tap(find(dash->node(), mode), mode);
}

bool Bot::actChooser(engine::Node* chooser) {
    auto shown = [&](const char* name) {
        engine::Node* n = find(chooser, name);
        return n && visible(n) ? n : nullptr;
    };
    if (engine::Node* main = shown("privateMain")) {
        const bool create = options_.privateTable == "create";
        return tap(find(main, create ? "createBtn" : "joinBtn"), create ? "createBtn" : "joinBtn");
    }
    if (engine::Node* join = shown("joinObj")) {
        engine::Node* fieldNode = find(join, "joinCodeField");
        auto* field = fieldNode ? fieldNode->getComponent<engine::TextField>() : nullptr;
        if (!field) return false;
        if (field->text() != options_.privateTable) {
            if (!field->focused()) return tap(fieldNode, "joinCodeField");
            // Typed on the keyboard: whatever the field holds is erased first.
            engine::InputDispatcher& in = client_.engine().input();
            for (size_t i = 0; i < field->text().size(); ++i) in.backspace();
            in.typeText(options_.privateTable);
            return true;
        }
        return tap(find(join, "joinTableBtn"), "joinTableBtn");
    }
    engine::Node* seatsPanel = shown("privateObj");
    if (!seatsPanel) return false;
    engine::Node* sliderNode = find(seatsPanel, "betSlider");
    auto* slider = sliderNode ? sliderNode->getComponent<engine::Slider>() : nullptr;
    if (!slider) return false;
    const auto& ladder = client_.gs()._BetValues;
    int want = 0;
    if (options_.stake > 0) {
        auto it = std::find(ladder.begin(), ladder.end(), options_.stake);
        if (it == ladder.end()) {
            fail("stake " + std::to_string(options_.stake) + " is not on the table chooser's ladder");
            return false;
        }
        want = static_cast<int>(it - ladder.begin());
        if (want > static_cast<int>(slider->maxValue())) {
            fail("the chooser does not offer stake " + std::to_string(options_.stake) + " for " +
                 std::to_string(static_cast<long long>(client_.gs()._myDetail.chips)) + " chips");
            return false;
        }
    }
    if (static_cast<int>(std::lround(slider->value())) != want) {
        // Press the track where that index lies: the slider spans the node's width.
        const float range = slider->maxValue() - slider->minValue();
        const float t = range > 0 ? (static_cast<float>(want) - slider->minValue()) / range : 0;
        const engine::Vec3 c = sliderNode->worldPosition();
        const float x = c.x - sliderNode->size().x / 2 + t * sliderNode->size().x;
        if (say) say("bot slide stake-index=" + std::to_string(want));
        return tapAt(client_.engine().view().worldToScreen({x, c.y}));
    }
    const char* seats = options_.seats == 5 ? "5PlayerBtn" : "4PlayerBtn";
    return tap(find(seatsPanel, seats), seats);
}

bool Bot::actTable() {
    PlayUI* table = PlayUI::Inst;
    if (!table) return false;
    // The table video over the result: watched for a while, then closed by its button.
    if (engine::Node* parent = table->node()->parent()) {
        engine::Node* view = parent->findChild("StreamVideo");
        auto* video = view ? view->getComponent<StreamVideo>() : nullptr;
        if (video && !video->closing()) {
            const double now = client_.engine().clock().realTime();
            if (videoSeenAt_ < 0) videoSeenAt_ = now;
            const bool watched = video->videoPlayer && video->videoPlayer->framesShown() >= kVideoFramesWatched;
            if (!watched && now < videoSeenAt_ + kVideoPatience) return true;
            videoSeenAt_ = -1;
            return tap(find(view, "closeBtn"), "StreamVideo/closeBtn");
        }
    }
    // The result screen: continue, always (leaving is the back button's job).
    for (const char* name : {"continueBtn", "ContinueBtn"}) {
        engine::Node* n = find(table->node(), name);
        if (n && visible(n)) return tap(n, name);
    }
    // A popup over the table (the welcome of a new player) is closed the way it offers.
    if (engine::Node* popup = find(table->node(), "WelcomePopup"); popup && visible(popup)) {
        const double now = client_.engine().clock().realTime();
        if (now < popupClosedAt_ + kAlertFade) return true;  // still closing
        popupClosedAt_ = now;
        return tap(find(popup, "closeBtn"), "WelcomePopup/closeBtn");
    }
    if (games_ >= options_.games) {
        if (!leaving_ && say) say("bot leaving games=" + std::to_string(games_));
        leaving_ = true;
        return table->backBtn && tap(table->backBtn->node(), "backBtn");
    }
    if (!table->isMyTurn) return false;
    // Our turn with nothing to touch yet (the deal or a pickup still flying in): look again on
    // the next frame, which a run that draws nothing would not run otherwise.
    const auto lookAgain = [this] { client_.engine().requestFrameAt(client_.engine().clock().realTime()); };
    if (table->isDistribution) {
        lookAgain();
        return false;
    }
    // The cards the client lets us throw, in a seeded random order, the ones lying still first: a
    // player touches a card that lies still, and passes over the ones flying in from a pickup
    // while any other may be played. The first one a finger reaches is the pick, a fair pick among
    // the reachable ones without a hit test for every card of the hand.
    std::vector<CardCell*> playable;
    for (CardCell* c : table->UserCards)
        if (c && c->isAbleToclick && c->card_Btn && c->card_Btn->interactable()) playable.push_back(c);
    std::shuffle(playable.begin(), playable.end(), random_);
    const auto still = [](const CardCell* c) { return !engine::tweens().isTweening(c->node()); };
    const auto moving = std::stable_partition(playable.begin(), playable.end(), still);
    const bool handMoving = moving != playable.end();
    CardCell* pick = nullptr;
    std::optional<engine::Vec2> at;
    for (CardCell* c : playable)
        if ((at = touchPoint(c->node()))) {
            pick = c;
            break;
        }
    if (!pick) {
        if (!table->UserCards.empty() && engine::log().level() == engine::LogLevel::Debug) {
            CardCell* c = table->UserCards.front();
            const engine::Vec3 w = c->node()->worldPosition();
            engine::Node* hit = client_.engine().input().hitTest(client_.engine().view().worldToScreen({w.x, w.y}));
            engine::log().debug("bot: no card to touch; first card " + c->node()->path() + " is under " +
                                (hit ? hit->path() : std::string("nothing")));
        }
        lookAgain();
        return false;
    }
    if (say) say("bot throw card=" + pick->_card->card_name);
    ++thrown_;
    if (handMoving || options_.swipe) {
        // Cards it may throw still move (picked-up cards landing, the hand laid out again): a card
        // free now may be covered a tenth of a second later, so the bot swipes it in one touch.
        swipeAt(*at);
        return true;
    }
    tapAt(*at);
    secondTap_ = pick->node();
    firstTapAt_ = client_.engine().clock().realTime();
    secondTapAt_ = firstTapAt_ + kDoubleTapGap;
    return true;
}

engine::Node* Bot::find(engine::Node* from, std::string_view name) const {
    if (!from) return nullptr;
    const engine::Scene* scene = from->scene();
    if (!scene) return from->findDescendant(name);
    const std::size_t carriers = scene->namedCount(name);
    if (carriers == 0) return nullptr;
    const std::uint64_t changes = scene->treeChanges();
    auto it = std::find_if(lookups_.begin(), lookups_.end(),
                           [&](const Lookup& l) { return l.from.get() == from && l.name == name; });
    if (it == lookups_.end()) {
        std::erase_if(lookups_, [](const Lookup& l) { return !l.from; });  // looks below screens now gone
        it = lookups_.insert(lookups_.end(), Lookup{from, std::string(name), nullptr, changes + 1});
    }
    if (it->treeChanges != changes) {
        // The one node of the scene with the name, found here before and still below: the walk
        // would give it again.
        engine::Node* before = it->found.get();
        if (!(before && carriers == 1 && before->name() == name && from->isAncestorOf(before)))
            it->found = from->findDescendant(name);
        it->treeChanges = changes;
    }
    return it->found.get();
}

std::optional<engine::Vec2> Bot::touchPoint(engine::Node* node) const {
    if (!node || node->isDestroyed() || !visible(node)) return std::nullopt;
    return client_.engine().input().reachablePoint(node);
}

bool Bot::touchable(engine::Node* node) const { return touchPoint(node).has_value(); }

bool Bot::tap(engine::Node* node, const char* what) {
    if (!touchable(node)) return false;
    if (what && say) say(std::string("bot tap=") + what);
    return client_.engine().input().tap(node);
}

bool Bot::tapAt(engine::Vec2 screen) {
    engine::InputDispatcher& in = client_.engine().input();
    in.pointerDown(screen);
    in.pointerUp(screen);
    return true;
}

void Bot::swipeAt(engine::Vec2 screen) {
    engine::InputDispatcher& in = client_.engine().input();
    const engine::Vec2 end{screen.x, screen.y - kSwipeThresholds * in.dragThreshold()};
    in.pointerDown(screen);
    in.pointerMove(end);
    in.pointerUp(end);
}
