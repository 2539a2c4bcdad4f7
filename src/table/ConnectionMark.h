#pragma once
// The table's connection mark: three small bars that tell the player how his link to the game
// server stands, read every frame from the link itself.
//
// Decisions:
// - Three states. Connected: the socket is open, the player is signed in on it and the last
//   heartbeat was answered (three green bars). Reconnecting: the link dropped and the reconnection
//   is under way, or heartbeats go unanswered on an open socket (two amber bars). Down: the phone
//   reports no network, so nothing can be tried until it has one again (one red bar).
// - The mark takes no touches: it is information, and it sits in the top bar clear of the corner
//   controls.
#include <array>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"

namespace engine {
class Image;
}

enum class LinkState { Connected, Reconnecting, Down };

// The link's state now, from the global state's flags and the server link.
LinkState currentLinkState();

class ConnectionMark : public engine::Behaviour {
  public:
    static ConnectionMark* create(engine::Node* parent, engine::Vec3 position);

    LinkState state() const { return state_; }
    // Lit bars, lowest first.
    int litBars() const;

    std::array<engine::Image*, 3> bars{};

  protected:
    void update(double dt) override;

  private:
    void show(LinkState state);
    LinkState state_ = LinkState::Connected;
};
