/*
 * Builds a toast as a small subtree, a tinted strip with a text line inside, and leaves its
 * removal to a delayed fade tween. No state is kept between calls: the current toast is found by
 * its node name.
 */
#include "engine/scene/ToastView.h"

#include <algorithm>

#include "engine/scene/GroupOpacity.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/time/Tween.h"

namespace engine {

namespace {
constexpr float kFontSize = 24;
constexpr float kHeight = 56;
constexpr float kBottomMargin = 96;
constexpr double kFadeSeconds = 0.3;
}  // namespace

void showToastView(Node* root, const std::string& text, double seconds) {
    if (!root) return;
    if (Node* old = root->findChild("Toast")) {
        old->setName("Toast.gone");  // destruction waits for the frame's end; lookups must not find it
        old->destroy();
    }
    Node* toast = root->createChild("Toast");
    const Vec2 area = root->size();
    // Roughly the shaped width; the strip only has to hold the line, not fit it exactly.
    const float width = std::clamp(48.0f + 0.55f * kFontSize * static_cast<float>(text.size()), 240.0f,
                                   area.x - 80.0f);
    toast->setSize({width, kHeight});
    toast->setLocalPosition({0, -area.y / 2 + kBottomMargin, 0});
    auto* strip = toast->addComponent<Image>();
    strip->setTint({0.08f, 0.08f, 0.1f, 0.88f});
    strip->setRaycastTarget(false);
    Node* line = toast->createChild("text");
    line->setSize({width - 24, kHeight});
    auto* label = line->addComponent<Label>();
    label->setRichText(false);
    label->setRaycastTarget(false);
    label->setFontSize(kFontSize);
    label->setText(text);
    auto* group = toast->addComponent<GroupOpacity>();
    group->setAlpha(1);
    // The fade ends when the time is up: 2 seconds means a 1.7 second delay plus 0.3 of fading. A
    // newer toast may have destroyed this one earlier, hence the check through NodeRef.
    tweens().alpha(toast, 0, kFadeSeconds).setDelay(std::max(0.0, seconds - kFadeSeconds)).onComplete([ref = NodeRef(toast)] {
        if (ref.alive()) ref->destroy();
    });
}

}  // namespace engine
