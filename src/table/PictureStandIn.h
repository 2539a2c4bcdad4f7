#pragma once
// Stand-in for the remote-image view until the pictures screen lands: remembers the reference it
// was asked to show and keeps the placeholder picture up. Same entry points as the real view.
#include <string>

#include "engine/scene/Image.h"
#include "engine/scene/Node.h"

class PictureStandIn : public engine::Component {
  public:
    // Shows the picture of a reference (avatar number, path or web address); robots at native size.
    void LoadIMG(const std::string& reference, bool isRobo);
    // Shows a picture already in memory (copied from another view).
    void LoadedImage(engine::SpriteRef sprite);
    engine::SpriteRef profileSprite() const;

    const std::string& reference() const { return reference_; }
    bool isRobo() const { return isRobo_; }
    int loadCount() const { return loads_; }

  private:
    std::string reference_;
    bool isRobo_ = false;
    int loads_ = 0;
};
