#pragma once
// A request card that slides in over the dashboard or the table: a buddy request (kind 0), an
// invitation to a table (kind 1) or a spectator's request to play (kind 2). Accept or decline;
// unanswered, it goes away by itself after 10 seconds.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "net/Json.h"
#include "profile/IMGLoader.h"

namespace engine {
class Label;
}

class BuddyReqCell : public engine::Behaviour {
  public:
    IMGLoader* profileImg = nullptr;
    engine::Label* msgTxt = nullptr;
    std::string s, _id, inviteUser, senderUser, tableId;
    int oppSeat = -1;
    int kind = 0;
    engine::Vec3 sourcePos{};

    // Makes the card of that kind under the parent and fills it (the table's `buddyPrefab` [kind]).
    static BuddyReqCell* Create(engine::Node* parent, int kind);

    void Init(const Json& data, int kind);
    void onBuddyOptionClick(const std::string& code);
    bool answered() const { return answered_; }

  private:
    void hide();
    bool answered_ = false;
};
