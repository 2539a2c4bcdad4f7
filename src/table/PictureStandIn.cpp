/*
 * Records the requested reference and counts accepted loads, while LoadedImage puts a ready sprite
 * on the node's Image.
 */
#include "table/PictureStandIn.h"

void PictureStandIn::LoadIMG(const std::string& reference, bool isRobo) {
    // An empty reference or an inactive view leaves the earlier reference and count untouched.
    if (reference.empty()) return;
    if (!isActiveAndEnabled()) return;
    reference_ = reference;
    isRobo_ = isRobo;
    ++loads_;
}

void PictureStandIn::LoadedImage(engine::SpriteRef sprite) {
    if (auto* image = node()->getComponent<engine::Image>()) image->setSprite(std::move(sprite));
    ++loads_;
}

engine::SpriteRef PictureStandIn::profileSprite() const {
    auto* image = node()->getComponent<engine::Image>();
    return image ? image->sprite() : nullptr;
}
