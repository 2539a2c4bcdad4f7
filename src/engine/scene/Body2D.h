#pragma once
// A two-dimensional body: the node's world rectangle (axis-aligned bounds of its corners) as a
// collider. Contacts2D reports the bodies that started touching a given one since its last look;
// a few decorative pieces need only that, so there is no physics engine behind it.
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Body2D : public Component {
  public:
    // True when the two bodies' world bounds overlap (edges touching count).
    bool touches(const Body2D& other) const;
};

class Contacts2D {
  public:
    // Every other enabled body in `self`'s scene that touches it now and did not on the last call.
    std::vector<Body2D*> begun(const Body2D& self);

  private:
    std::vector<const Body2D*> touching_;
};

}  // namespace engine
