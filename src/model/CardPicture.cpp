/*
 * Names a picture by what follows the last slash of its sprite's name; a null sprite leaves the
 * name empty.
 */
#include "model/CardPicture.h"

CardPicture::CardPicture(engine::SpriteRef sprite) : sprite_(std::move(sprite)) {
    if (!sprite_) return;
    const std::string& full = sprite_->name();
    size_t slash = full.find_last_of('/');
    name_ = slash == std::string::npos ? full : full.substr(slash + 1);
}
