#pragma once
// Runs an engine in a desktop window: installs SDL_mixer as its sound output and the window's
// clipboard in the phone bridge, feeds window events to its input, steps it at real time and
// draws its scene after every frame, in the frame loop: paced by the frame cap (and vsync), and an
// answer that arrives between frames is handled at once and shown by the next frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/DesktopWindow.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

class Engine;
class FrameTimer;

struct DesktopOptions {
    WindowOptions window;
    std::string fontDir;  // empty: $CARDGAME_FONT_DIR or the system's Noto folder
    bool installAudio = true;
    double maxFrameSeconds = 0.25;  // a stall counts as at most this much time
    // When set, the visible named nodes and their window rectangles are written there a few times
    // a second (JSON), so that a test driving the real mouse can find what to click.
    std::string automationFile;
    // Null: the steady clock (tests script the time).
    FrameTimer* timer = nullptr;
};

class DesktopHost {
  public:
    DesktopHost(Engine& engine, DesktopOptions options = {});
    ~DesktopHost();

    bool ok() const;
    std::string error() const;

    // Runs until the window closes, the engine asks to quit or stop() returns true; returns the
    // frames run. sinceLastStep: as FrameLoopOptions::sinceLastStep.
    long run(const std::function<bool()>& stop = {}, double sinceLastStep = 0);
    // One frame: events, engine step of dt seconds, drawing, presenting. False once the window closed.
    bool frame(double dt);

    DesktopWindow& window() { return *window_; }
    SceneRenderer& renderer() { return renderer_; }
    TextRenderer& text() { return *text_; }

  private:
    void writeAutomation();
    Engine& engine_;
    long frames_ = 0;
    DesktopOptions options_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<DesktopWindow> window_;
    SceneRenderer renderer_;
};

}  // namespace engine
