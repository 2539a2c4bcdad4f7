/*
 * Joins an Engine to a desktop window and drives both frame by frame. Construction opens the
 * window first and connects sound, clipboard and toasts to the engine only if that worked. A frame
 * delivers events, steps the engine, then draws and presents, or waits briefly while minimized.
 * run() hands this to runFrameLoop and passes the result of frame() back to it through a shared
 * flag. With an automation file set, node rectangles are also exported from the drawn scene.
 */
#include "engine/render/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/render/MixerAudio.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/ToastView.h"

namespace engine {

DesktopHost::DesktopHost(Engine& engine, DesktopOptions options)
    : engine_(engine),
      options_(std::move(options)),
      text_(std::make_unique<TextRenderer>(options_.fontDir)),
      renderer_(engine.sprites().assetDir()) {
    // Missing fonts only cause a warning; the window still opens.
    if (!text_->ready()) engine.log().warn("render: text: " + text_->error());
    window_ = std::make_unique<DesktopWindow>(*text_, options_.window);
    // Returning here leaves the engine's existing audio and phone hooks as they were.
    if (!window_->ok()) return;
    if (options_.installAudio) engine.setAudio(std::make_unique<MixerAudio>(engine.sprites().assetDir()));
    // A phone bridge of another type gets no hooks, here and in the destructor.
    if (auto* desktop = dynamic_cast<DesktopPhoneBridge*>(&engine.phone())) {
        desktop->clipboardSetter = [](const std::string& t) { DesktopWindow::setClipboard(t); };
        desktop->clipboardGetter = [] { return DesktopWindow::clipboard(); };
        desktop->toastShower = [&engine](const std::string& text, int durationCode) {
            showToastView(engine.root(), text, durationCode == 1 ? kToastLongSeconds : kToastShortSeconds);
        };
    }
}

// The hooks are cleared before the members go, so the engine, which outlives this host, keeps no
// callbacks into a closed window. Members then die in reverse order: the window, whose canvas uses
// text_, goes before text_.
DesktopHost::~DesktopHost() {
    if (auto* desktop = dynamic_cast<DesktopPhoneBridge*>(&engine_.phone())) {
        desktop->clipboardSetter = nullptr;
        desktop->clipboardGetter = nullptr;
        desktop->toastShower = nullptr;
    }
}

bool DesktopHost::ok() const {
    return window_ && window_->ok();
}
std::string DesktopHost::error() const {
    return window_ ? window_->error() : "no window";
}

// Events come before the step so that the step sees this frame's input and view size. A frame that
// reads the close event is still stepped and drawn before it returns false.
bool DesktopHost::frame(double dt) {
    bool open = window_->pumpEvents(engine_.input(), engine_.view());
    engine_.step(dt);
    if (!window_->minimized()) {
        renderer_.draw(engine_.scene(), engine_.view(), window_->canvas());
        window_->present();
        // frames_ advances only on drawn frames with an automation file set; at 60 fps the file is
        // written six times a second.
        if (!options_.automationFile.empty() && ++frames_ % 10 == 0) writeAutomation();
    } else {
        // Nothing to draw: wait for an event instead of spinning, but keep the game's time going.
        window_->waitEvent(50);
    }
    return open;
}

void DesktopHost::writeAutomation() {
    nlohmann::json nodes = nlohmann::json::array();
    const View& view = engine_.view();
    float density = window_->pixelDensity();
    engine_.scene().visitDrawOrder([&](const DrawItem& item) {
        Node* n = item.node;
        auto* label = n->getComponent<Label>();
        bool target = n->getComponent<Button>() || n->getComponent<Image>();
        if ((!label && !target) || item.alpha <= 0.01f) return;
        Vec2 size = n->size();
        // The inverted start values make the first corner replace both bounds.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // All four corners are transformed because a rotated node's screen box can't be had from
        // two. A 100 x 40 node uses local corners at ±50 and ±20.
        for (auto [cx, cy] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {
            Vec3 w = item.world.transformPoint({cx * size.x, cy * size.y, 0});
            Vec2 s = view.worldToScreen({w.x, w.y});
            x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
        // Dividing by the density turns output pixels into window units: pixel 400 at density 2
        // becomes 200.
        nlohmann::json j = {{"path", n->path()},
                            {"x", x0 / density},
                            {"y", y0 / density},
                            {"w", (x1 - x0) / density},
                            {"h", (y1 - y0) / density}};
        if (label) j["text"] = label->text();
        if (auto* b = n->getComponent<Button>()) {
            j["button"] = true;
            j["interactable"] = b->interactable();
            // A point where a click reaches it, when one does (overlapped cards show only a strip).
            const std::optional<Vec2> p = engine_.input().reachablePoint(n);
            if (p) {
                j["clickX"] = p->x / density;
                j["clickY"] = p->y / density;
            }
            j["reachable"] = p.has_value();
        }
        nodes.push_back(std::move(j));
    });
    nlohmann::json doc = {{"frame", engine_.clock().frameCount()}, {"nodes", std::move(nodes)}};
    // Written beside and renamed, so a reader never sees half a file.
    std::string tmp = options_.automationFile + ".tmp";
    {
        // The inner scope closes the stream, which writes out its buffer before the rename.
        std::ofstream out(tmp);
        out << doc.dump();
    }
    std::rename(tmp.c_str(), options_.automationFile.c_str());
}

long DesktopHost::run(const std::function<bool()>& stop, double sinceLastStep) {
    if (!ok()) return 0;
    bool open = true;
    FrameLoopOptions loop;
    loop.maxFps = options_.window.maxFps;
    loop.maxFrameSeconds = options_.maxFrameSeconds;
    loop.timer = options_.timer;
    loop.sinceLastStep = sinceLastStep;
    loop.stop = [&] { return !open || (stop && stop()); };
    loop.frame = [&](double dt) { open = frame(dt); };
    return runFrameLoop(engine_, loop);
}

}  // namespace engine
