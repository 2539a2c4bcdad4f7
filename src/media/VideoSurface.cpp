/*
 * Puts the newest picture of a call on its node's image, at a limited rate and only when the
 * picture's version has changed.
 */
#include "media/VideoSurface.h"

#include "engine/media/RtcCall.h"
#include "engine/scene/Image.h"

void VideoSurface::update(double dt) {
    sinceDraw_ += dt;
    if (!call || sinceDraw_ < 1.0 / fps_) return;
    engine::SpriteRef picture = uid_ == 0 ? call->localPicture() : call->remotePicture(int(uid_));
    if (!picture || picture->version() == lastVersion_ || picture->size().x <= 0) return;
    auto* image = node()->getComponent<engine::Image>();
    if (!image) return;
    image->setSprite(picture);
    lastVersion_ = picture->version();
    // Reset only after a draw, so a late picture appears at the next update.
    sinceDraw_ = 0;
    ++drawn_;
}
