#pragma once
// The pop-up request cards, in the lobby and at the table: a buddy request (kind 0), an invitation
// to a table (kind 1) and a spectator's request to play (kind 2). Each offers accept and decline
// and goes by itself after 10 seconds.
//
// Decisions:
// - A card takes its kind's spot; when that spot is taken it takes the next free one, and when
//   all three are taken it waits in the screen's queue (RequestCardQueue) until a card goes. Its
//   10 seconds run from when it shows, so no card goes by unseen.
// - A buddy request from a player the lists already named a buddy is stale and shows no card.
#include <array>
#include <deque>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

class IMGLoader;

class BuddyReqCell : public engine::Behaviour {
  public:
    // The card template of a kind (the table screen's buddyPrefab[kind]).
    static engine::Template<> makeTemplate(int kind);

    static constexpr double kLifetime = 10;
    static constexpr double kMoveSeconds = 0.3;

    IMGLoader* profileImg = nullptr;
    engine::Label* msgTxt = nullptr;
    std::string s, _id, inviteUser, senderUser, tableId;
    int oppSeat = -1;
    int kind = 0;
    engine::Vec3 sourcePos{};
    // The spot it slides to (its kind's, or the next free one).
    engine::Vec3 targetPos{};
    int spot = 0;
    bool answered = false;

    void Init(const Json& data, int kind);
    void onBuddyOptionClick(const std::string& code);

  private:
    void hide();
    bool hiding_ = false;
};

// The cards of one screen: which spots are taken, and the cards waiting for one.
class RequestCardQueue : public engine::Component {
  public:
    // The table screen's AddBuddyRequestArrive: makes the card from the template under the screen
    // now, or as soon as a spot is free.
    static void Arrive(engine::Node* screen, const engine::Template<>& prefab,
                       const std::array<engine::Vec3, 3>& spots, const Json& data, int kind);

    std::size_t waiting() const { return waiting_.size(); }
    void spotFreed(int spot);

  private:
    struct Pending {
        engine::Template<> prefab;
        Json data;
        int kind;
    };
    void show(const Pending& p, int spot);
    int freeSpot(int preferred) const;
    std::array<bool, 3> taken_{};
    std::array<engine::Vec3, 3> spots_{};
    std::deque<Pending> waiting_;
};
