#pragma once
// Where a new profile picture comes from on the desktop: the desktop's own file chooser
// (xdg-desktop-portal through libportal, zenity when no portal answers) for "gallery", the
// engine's camera (one frame, saved as a PNG) for "camera", or a fixed file for automation
// (--pick-file PATH). Each answers once with a picture file path, or "" when cancelled.
//
// Decision: the chooser runs outside the frame loop (a D-Bus call or a child process) and is
// polled once per frame, so the game never blocks while the player browses.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

class PicturePicker {
  public:
    using Done = std::function<void(const std::string& path)>;

    explicit PicturePicker(engine::Engine& engine);
    ~PicturePicker();
    PicturePicker(const PicturePicker&) = delete;
    PicturePicker& operator=(const PicturePicker&) = delete;

    // Automation: every request answers this file at the next frame.
    void setFixedFile(std::string path) { fixedFile_ = std::move(path); }
    // "camera" or "gallery". A request while one is open answers "" at once.
    void pick(const std::string& source, Done done);
    bool busy() const;

  private:
    struct Impl;
    void poll();
    engine::Engine& engine_;
    std::string fixedFile_;
    std::unique_ptr<Impl> impl_;
};
