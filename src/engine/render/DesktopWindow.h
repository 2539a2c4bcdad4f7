#pragma once
// The desktop window: an SDL window and renderer (vsync when the driver has it), high-DPI drawable,
// and the platform events turned into the engine's input: mouse and touch as the finger, Escape
// (and the Android back key) as back, typed text for the focused field, focus, pause and quit.
#include <memory>
#include <string>

#include "engine/render/Canvas.h"

namespace engine {

class InputDispatcher;
struct View;

struct WindowOptions {
    std::string title = "Cardgame";
    int width = 1280;  // window size in screen units
    int height = 720;
    bool vsync = true;
    bool hidden = false;
    double maxFps = 60;  // frames are never shorter than 1 / maxFps
};

class DesktopWindow {
  public:
    DesktopWindow(TextRenderer& text, WindowOptions options = {});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    bool ok() const;
    std::string error() const;
    Canvas& canvas();

    // Delivers pending platform events to the dispatcher and keeps the view's size in pixels;
    // returns false once the window was closed.
    bool pumpEvents(InputDispatcher& input, View& view);
    // Shows the frame (waits for the display's refresh when vsync is on). The frame loop keeps
    // the cap of maxFps, also without vsync, and handles answers while it waits.
    void present();
    // True while the window is minimized or hidden: the loop may draw nothing and wait.
    bool minimized() const;
    // Blocks until an event arrives or the timeout passes (for a minimized window).
    void waitEvent(int timeoutMs);

    // The system clipboard.
    static void setClipboard(const std::string& text);
    static std::string clipboard();

    // Drawable pixels per window unit (2 on a high-density screen).
    float pixelDensity() const;
    bool vsyncActive() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when SDL can open a window here (a display is reachable). When it can, the video
// subsystem stays initialised for the window that follows: opening the display again costs the
// start-up another X connection and its set-up (30-40 ms).
bool displayAvailable();

}  // namespace engine
