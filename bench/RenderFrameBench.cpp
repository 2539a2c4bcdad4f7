// Time to draw one frame of the table during the deal with the software renderer at 1280×720:
// 5 seats, 13 cards in flight (moving, turning), a turn ring running. Prints the median over many
// frames and its share of a 16.7 ms frame. Usage: render_frame_bench [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Canvas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Widgets.h"

using namespace engine;

namespace {

// Draws a hand-built table scene many times through SceneRenderer into an offscreen target and
// reports the median and 95th percentile time. box and label make the nodes, cardPicture supplies
// the card sprites, and main poses the cards and the ring from the frame number, so each run goes
// through the same poses. Every pass sets the pose and steps the engine before the clock starts,
// so the figures cover drawing and flushing but not the step.
SpriteRef cardPicture(uint8_t shade) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 168; ++y)
        for (int x = 0; x < 120; ++x) {
            // Three pixels on every side: columns 0 to 2 and 117 to 119, rows 0 to 2 and 165 to
            // 167.
            bool border = x < 3 || y < 3 || x > 116 || y > 164;
            uint8_t v = border ? 40 : shade;
            // Blue stays at 255 inside the border, so shade 120 gives (120, 120, 255) and the
            // border is an even grey of 40.
            rgba.insert(rgba.end(), {v, v, uint8_t(border ? 40 : 255), 255});
        }
    return Sprite::pixels("card", 120, 168, rgba);
}

// The position is relative to the parent, so the parts of a seat are given as offsets from its
// centre.
Node* box(Node* parent, const char* name, Vec3 pos, Vec2 size, Color tint, SpriteRef sprite = nullptr) {
    Node* n = parent->createChild(name);
    n->setLocalPosition(pos);
    n->setSize(size);
    auto* img = n->addComponent<Image>(std::move(sprite));
    img->setTint(tint);
    return n;
}

Node* label(Node* parent, const char* name, Vec3 pos, Vec2 size, std::string text, float fontSize) {
    Node* n = parent->createChild(name);
    n->setLocalPosition(pos);
    n->setSize(size);
    n->addComponent<Label>(std::move(text))->setFontSize(fontSize);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    Folders folders = Folders::temporary("render-bench");
    EngineServices services;
    services.folders = folders;
    services.preferences = std::make_unique<MemoryPreferences>();
    services.phone = std::make_unique<RecordingPhoneBridge>();
    Engine engine(std::move(services));
    Node* root = engine.root();

    // The table screen: background, felt, top bar with buttons, pot, deck, five seats.
    Node* play = root->createChild("PlayUI");
    box(play, "Background", {0, 0, 0}, {1280, 720}, Color{0.1f, 0.25f, 0.15f, 1});
    box(play, "Felt", {0, 0, 0}, {1100, 560}, Color{0.15f, 0.45f, 0.25f, 1});
    for (int i = 0; i < 5; ++i) {
        Node* b = box(play, "TopButton", {-560.f + i * 90.f, 320, 0}, {70, 60}, Color{0.3f, 0.3f, 0.35f, 1});
        // Gurmukhi and Latin captions alternate, as Devanagari and Latin names do below, so the
        // text work covers several scripts.
        label(b, "Text", {0, 0, 0}, {70, 60}, i % 2 ? "Chat" : "ਮੀਨੂ", 18);
    }
    label(play, "PotLabel", {0, 60, 0}, {300, 50}, "Pot <color=#FFD700>500</color>", 30);
    Vec3 seats[5] = {{0, -250, 0}, {-480, -40, 0}, {-260, 220, 0}, {260, 220, 0}, {480, -40, 0}};
    Node* ring = nullptr;
    for (int i = 0; i < 5; ++i) {
        Node* seat = play->createChild("SPlayer");
        seat->setLocalPosition(seats[i]);
        Node* r = box(seat, "TimerRing", {0, 0, 0}, {130, 130}, Color{0.2f, 0.5f, 1, 1});
        r->getComponent<Image>()->setFillMethod(FillMethod::Radial360);
        // Only the third seat's ring is seen and animated; the others are scaled to nothing but
        // stay in the scene.
        if (i == 2)
            ring = r;
        else
            r->setLocalScale({0, 0, 0});
        box(seat, "Avatar", {0, 0, 0}, {110, 110}, Color{0.8f, 0.7f, 0.6f, 1});
        box(seat, "NamePlate", {0, -75, 0}, {150, 44}, Color{0, 0, 0, 0.6f});
        label(seat, "Name", {0, -66, 0}, {150, 24}, i % 2 ? "गुरप्रीत" : "Harjeet", 18);
        label(seat, "Chips", {0, -86, 0}, {150, 20}, "10.5K", 16);
        box(seat, "CardCount", {60, 45, 0}, {34, 34}, Color{0.9f, 0.2f, 0.2f, 1});
        label(seat, "Count", {60, 45, 0}, {34, 34}, "13", 18);
    }
    box(play, "Deck", {0, 0, 0}, {90, 126}, Color::white(), cardPicture(120));
    std::vector<Node*> cards;
    // Each card gets a sprite of its own, so the thirteen do not share one picture.
    for (int i = 0; i < 13; ++i)
        cards.push_back(box(play, "CardCell", {0, 0, 0}, {90, 126}, Color::white(), cardPicture(230)));
    Node* fx = play->createChild("Sparks");
    fx->addComponent<ParticleEmitter>()->emit(20);

    TextRenderer text;
    if (!text.ready()) std::fprintf(stderr, "fonts: %s\n", text.error().c_str());
    OffscreenTarget target(1280, 720, text);
    SceneRenderer renderer(CARDGAME_ASSET_DIR);
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    // Thirty extra passes make up for the warm-up ones dropped below, so ms ends with exactly the
    // requested number of entries.
    for (int f = 0; f < frames + 30; ++f) {
        // Cards fly from the deck to the seats, turning as they go; the ring fills.
        float t = float(f % 60) / 60.f;
        for (int i = 0; i < 13; ++i) {
            Vec3 to = seats[i % 5];
            // Each card is 0.03 ahead of the one before and stops at 1. Card 12 starts a cycle at
            // 0.36 and is at its seat from pass 39 of 60, where 0.65 + 0.36 passes 1. The deck
            // lies at the origin, so scaling the seat position by k moves the card along a
            // straight line.
            float k = std::min(1.f, t + float(i) * 0.03f);
            cards[size_t(i)]->setLocalPosition(to * k);
            cards[size_t(i)]->setLocalEulerAngles({0, 0, 360.f * k});
        }
        // The ring fills over 300 passes, five card cycles, then starts again from empty.
        ring->getComponent<Image>()->setFillAmount(float(f % 300) / 300.f);
        engine.step(1.0 / 60);
        auto start = std::chrono::steady_clock::now();
        renderer.draw(engine.scene(), engine.view(), target.canvas());
        target.flush();  // the software renderer draws when its queue is flushed
        double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (f >= 30) ms.push_back(took);  // the first frames shape the text and upload the pictures
    }
    // With the minimum of 10 frames the indexes are 5 and 9, so both stay in range; with 600 they
    // are 300 and 570.
    std::sort(ms.begin(), ms.end());
    double median = ms[ms.size() / 2], p95 = ms[ms.size() * 95 / 100];
    std::printf(
        "table deal frame, software renderer 1280x720, %d frames: median %.2f ms (%.0f%% of 16.7 ms), p95 "
        "%.2f ms\n",
        frames, median, median / 16.667 * 100, p95);
    folders.removeAll();
    return 0;
}
