#include "engine/render/DesktopHost.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/MixerAudio.h"

namespace engine {

DesktopHost::DesktopHost(Engine& engine, DesktopOptions options)
    : engine_(engine),
      options_(std::move(options)),
      text_(std::make_unique<TextRenderer>(options_.fontDir)),
      renderer_(engine.sprites().assetDir()) {
    if (!text_->ready()) engine.log().warn("render: text: " + text_->error());
    window_ = std::make_unique<DesktopWindow>(*text_, options_.window);
    if (!window_->ok()) return;
    if (options_.installAudio) engine.setAudio(std::make_unique<MixerAudio>(engine.sprites().assetDir()));
    if (auto* desktop = dynamic_cast<DesktopPhoneBridge*>(&engine.phone())) {
        desktop->clipboardSetter = [](const std::string& t) { DesktopWindow::setClipboard(t); };
        desktop->clipboardGetter = [] { return DesktopWindow::clipboard(); };
    }
}

DesktopHost::~DesktopHost() {
    if (auto* desktop = dynamic_cast<DesktopPhoneBridge*>(&engine_.phone())) {
        desktop->clipboardSetter = nullptr;
        desktop->clipboardGetter = nullptr;
    }
}

bool DesktopHost::ok() const {
    return window_ && window_->ok();
}
std::string DesktopHost::error() const {
    return window_ ? window_->error() : "no window";
}

bool DesktopHost::frame(double dt) {
    bool open = window_->pumpEvents(engine_.input(), engine_.view());
    engine_.step(dt);
    if (!window_->minimized()) {
        renderer_.draw(engine_.scene(), engine_.view(), window_->canvas());
        window_->present();
    } else {
        // Nothing to draw: wait for an event instead of spinning, but keep the game's time going.
        window_->waitEvent(50);
    }
    return open;
}

long DesktopHost::run(const std::function<bool()>& stop) {
    if (!ok()) return 0;
    long frames = 0;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    double dt = 0;
    while (true) {
        if (engine_.quitRequested() || (stop && stop())) break;
        bool open = frame(dt);
        ++frames;
        if (!open) break;
        Uint64 now = SDL_GetPerformanceCounter();
        dt = std::min(double(now - last) / double(freq), options_.maxFrameSeconds);
        last = now;
    }
    return frames;
}

}  // namespace engine
