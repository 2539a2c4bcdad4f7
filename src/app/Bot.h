#pragma once
// The bot: plays as a person would, through the client's own screens. It looks at what the
// screens show (the current screen, open panels, which cards of the hand are clickable) and
// touches nodes through the engine's input dispatcher, the same path a finger takes.
//
// Decisions:
// - Every action is a queued press and release at the centre of a node that the hit test says is
//   the front-most target there; a covered or hidden node is not touched, the bot waits.
// - A card is thrown by a double tap (two clicks 0.1 s apart) on a card whose button the client
//   marked clickable; which card is a seeded random pick among those. While cards it may throw
//   still move (a pickup landing on the hand, the hand closing up after a throw), the card is
//   swiped up instead: one touch, which the moving cards cannot cover halfway as they may cover
//   a double tap's second. With `swipe` every card is swiped: the benchmarks' bot that answers as soon
//   as its frames allow.
// - The bot does not pace itself after the server: turn times, countdowns and the result screen
//   are the client's own; it only keeps a short pause between two touches.
// - It looks at the screens on the frames that run; an idling headless run runs none between a
//   flight's start and end, so on our turn with no card to touch yet it asks for the next frame.
//   Nor does such a run give an event a frame of its own, so the bot asks for one after each
//   event except the throws at its table and the other players' turns: a player watches those
//   without touching anything, and they are three events in four at a table.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/scene/Node.h"
#include "net/Json.h"

class Client;

struct BotOptions {
    int games = 1;
    int seats = 4;
    long long stake = 0;       // 0: the lowest stake of the ladder
    std::string privateTable;  // "", "create" or a table code
    uint32_t seed = 1;
    double touchGap = 0.25;    // real seconds between two touches
    bool swipe = false;        // every card thrown with a swipe: the answer then takes two frames
};

class Bot {
  public:
    enum class Outcome { Playing, Done, Failed };

    Bot(Client& client, BotOptions options);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    Outcome outcome() const { return outcome_; }
    const std::string& failure() const { return failure_; }
    int gamesFinished() const { return games_; }
    int cardsThrown() const { return thrown_; }
    // Requests the server refused (each left the screens as they were).
    int refusals() const { return refusals_; }
    // A line for the printer: what the bot just did ("bot tap=PlayNowBtn").
    std::function<void(const std::string&)> say;

  private:
    void onFrame();
    void onEvent(const Json& obj);
    bool act();
    bool actLogin();
    bool actDashboard();
    bool actChooser(engine::Node* chooser);
    bool actTable();
    bool actAlert();
    // Queues a press and release on the node when it can be touched there; false otherwise.
    bool tap(engine::Node* node, const char* what = nullptr);
    bool tapAt(engine::Vec2 screen);
    // Press, move up past the drag threshold and release, all in one frame's input.
    void swipeAt(engine::Vec2 screen);
    bool touchable(engine::Node* node) const;
    // A screen point where a touch lands on the node (not on something above it), if any.
    std::optional<engine::Vec2> touchPoint(engine::Node* node) const;
    // findDescendant, answered from the last look while the scene's tree has not changed or
    // the node found is the only one with its name, and at once for a name no node of the scene
    // carries: the bot looks for the same few names every frame, most of them absent and the
    // rest unique.
    engine::Node* find(engine::Node* from, std::string_view name) const;
    void fail(const std::string& why);

    Client& client_;
    BotOptions options_;
    std::mt19937 random_;
    uint64_t updateSub_ = 0;
    size_t subscriber_ = 0;
    Outcome outcome_ = Outcome::Playing;
    std::string failure_;
    double nextTouch_ = 0;
    double alertAnsweredAt_ = -100;
    double popupClosedAt_ = -100;
    double videoSeenAt_ = -1;  // when the table video over the result was first seen
    int games_ = 0;
    int thrown_ = 0;
    bool seated_ = false;
    // A login answer named our table: its "RJT" and "GT" are on their way. The dashboard shows
    // between the two; a Play tap then would give the seat away. Real time it started, or -1.
    double rejoiningSince_ = -1;
    bool leaving_ = false;
    bool everSeated_ = false;
    int refusals_ = 0;
    // The second half of a double tap waiting for its moment.
    engine::NodeRef secondTap_;
    double secondTapAt_ = -1;
    double firstTapAt_ = 0;
    struct Lookup {
        engine::NodeRef from;
        std::string name;
        engine::NodeRef found;
        std::uint64_t treeChanges;
    };
    mutable std::vector<Lookup> lookups_;
};
