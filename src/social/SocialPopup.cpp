/*
 * Holds the fades, closing and row pictures shared by the social screens. A screen calls fadeIn
 * when built and closeWithAdvert to end, after which its node must not be used.
 */
#include "social/SocialPopup.h"

#include <random>

#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/scene/Image.h"
#include "profile/IMGLoader.h"

namespace social {

engine::Hook<void()>& showInterstitial() {
    static engine::Hook<void()> hook{"AdsManager.ShowInterstitial(social)"};
    return hook;
}

void fadeIn(engine::GroupOpacity* group) {
    group->setAlpha(0);
    engine::tweens().alpha(group->node(), 1, 0.6);
}

void closeWithAdvert(engine::Node* screen, engine::GroupOpacity* group) {
    // Blocks further taps during the fade, so closing is not started twice.
    group->setInteractable(false);
    engine::tweens().alpha(group->node(), 0, 0.5);
    static std::mt19937 random{std::random_device{}()};
    const bool advert = std::uniform_int_distribution<int>(0, 99)(random) < 30;
    // Serves purely as a timer matching the fade; the advert hook is called before the screen is
    // destroyed.
    engine::tweens().value(screen, 0, 1, 0.5, [](float) {}).onComplete([screen, advert] {
        if (advert) showInterstitial()();
        screen->destroy();
    });
}

IMGLoader* picture(engine::Node* parent, const std::string& name, engine::Vec3 position, float side) {
    engine::Image* image = ui::image(parent, name, "profile/default", position, {side, side});
    image->setRaycastTarget(false);
    return image->node()->addComponent<IMGLoader>();
}

void showPicture(IMGLoader* view, const std::string& reference) {
    // The row's blank picture first: a download for the player it showed before is dropped.
    view->LoadedImage(nullptr);
    // Skipped when no engine is running.
    if (auto* e = engine::Engine::current()) view->icon->setSprite(e->sprites().get("profile/default"));
    view->LoadIMG(reference, false);
}

}  // namespace social
