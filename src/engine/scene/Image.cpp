/*
 * Resizes the node to its sprite, if it has both.
 */
#include "engine/scene/Image.h"

namespace engine {

void Image::setNativeSize() {
    if (sprite_ && node()) node()->setSize(sprite_->size());
}

}  // namespace engine
