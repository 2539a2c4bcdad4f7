#pragma once
// A card's face picture as the deck holds it. The picture "Cards/k-14" gives the card name "k-14".
#include <string>

#include "engine/scene/Sprite.h"

class CardPicture {
  public:
    CardPicture() = default;
    // A picture known by name only (no pixels), as in record tests.
    explicit CardPicture(std::string name) : name_(std::move(name)) {}
    explicit CardPicture(engine::SpriteRef sprite);

    const std::string& name() const { return name_; }
    const engine::SpriteRef& sprite() const { return sprite_; }

  private:
    std::string name_;
    engine::SpriteRef sprite_;
};
