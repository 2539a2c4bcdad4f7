/*
 * Animates the table's ornaments and assembles the celebration from them. BlastAudio plays clips
 * on a repeating timer, while the other components work from update on their own node.
 * addCelebrationPieces wires them together under one shower node: turning rays, stars scaled by
 * their distance from the rays, and confetti tweened down through a floor that destroys it.
 */
#include "table/Decorations.h"

#include <algorithm>
#include <cmath>

#include "core/UiBuild.h"
#include "engine/audio/SoundSource.h"
#include "engine/scene/Image.h"
#include "engine/time/Tween.h"
#include "table/PlayUI.h"

void BlastAudio::start() {
    invokeRepeating("blast", kFirstDelaySeconds, kIntervalSeconds, [this] { playOne(); });
}

void BlastAudio::playOne() {
    if (!mainSFX || blastClips.empty()) return;
    const int last = int(blastClips.size()) - 1;
    // Draws from the table's own generator while a table exists, otherwise from a temporary one.
    const int pick = PlayUI::Inst ? PlayUI::Inst->random.Range(0, last) : TableRandom{}.Range(0, last);
    mainSFX->playOneShot(blastClips[std::size_t(pick)]);
}

float fishEyeView::scaleFor(float distance) {
    const float d = std::round(distance * 100.f) / 100.f;
    // Distance 20 gives 1 - 0.2 * 0.5 = 0.9; from 40 on the scale stays at 0.8.
    return 1.f - 0.2f * std::min(d / 40.f, 1.f);
}

void fishEyeView::awake() {
    audioSource = node()->getComponent<engine::SoundSource>();
    rect = node()->size();
}

void fishEyeView::update(double) {
    if (!center) return;
    const engine::Vec3 a = node()->worldPosition(), b = center->worldPosition();
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float s = scaleFor(std::sqrt(dx * dx + dy * dy + dz * dz));
    node()->setLocalScale({s, s, s});
}

void CustomizeRotate::start() {
    // Turning continues from the angle the node was placed at. From here on update writes its own
    // copy back, overriding rotation set elsewhere.
    angle = node()->localEulerAngles();
}

void CustomizeRotate::update(double dt) {
    const float step = speed * float(dt) * 100.f;
    if (isXAxis) angle.x += step;
    if (isYAxis) angle.y += step;
    if (isZAxis) angle.z += step;
    node()->setLocalEulerAngles(angle);
}

void DestroyPanSplit::update(double) {
    auto* body = node()->getComponent<engine::Body2D>();
    if (!body) return;
    // Needs a Body2D on this same node; without one, update returns before looking at contacts.
    for (engine::Body2D* other : contacts_.begun(*body)) other->node()->destroy();
}

void addCelebrationPieces(engine::Node* shower) {
    const engine::Color gold{1.0f, 0.84f, 0.2f, 0.18f};
    engine::Image* rays = ui::image(shower, "Rays", "", {0, 0, 0}, {520, 520}, gold);
    rays->setRaycastTarget(false);
    auto* turn = rays->node()->addComponent<CustomizeRotate>();
    // The Y axis is on by default and must be switched off for a flat turn. Speed 0.3 is 30
    // degrees a second, one turn in 12 seconds.
    turn->isYAxis = false;
    turn->isZAxis = true;
    turn->speed = 0.3f;
    for (int i = 0; i < 8; ++i) {
        // 0.785 radians is about 45 degrees, so eight stars go once round while the radius grows
        // from 20 to 104.
        const float r = 20.f + 12.f * float(i), a = float(i) * 0.785f;
        engine::Image* star = ui::image(shower, "Star" + std::to_string(i), "", {r * std::cos(a), r * std::sin(a), 0},
                                        {18, 18}, engine::Color{1, 0.95f, 0.6f, 0.9f});
        star->setRaycastTarget(false);
        star->node()->addComponent<fishEyeView>()->center = rays->node();
    }
    engine::Image* floor = ui::image(shower, "Floor", "", {0, -380, 0}, {1280, 20}, engine::Color{0, 0, 0, 0});
    floor->setRaycastTarget(false);
    floor->node()->addComponent<engine::Body2D>();
    floor->node()->addComponent<DestroyPanSplit>();
    for (int i = 0; i < 12; ++i) {
        const float x = -550.f + 100.f * float(i);
        engine::Image* bit = ui::image(shower, "Confetti" + std::to_string(i), "", {x, 380.f + 40.f * float(i % 3), 0},
                                       {10, 16}, i % 2 ? engine::Color{0.9f, 0.3f, 0.3f, 1} : gold);
        bit->setRaycastTarget(false);
        bit->node()->addComponent<engine::Body2D>();
        // The target y of -460 lies below the floor at -380, so each piece has to cross the floor
        // on its way.
        engine::tweens().moveLocal(bit->node(), {x + 30.f, -460, 0}, 2.2 + 0.15 * double(i % 4));
    }
}
