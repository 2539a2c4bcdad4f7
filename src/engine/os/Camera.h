#pragma once
// Camera picture streams: list the cameras, open a stream on one, play and stop it; the stream's
// picture is a Sprite of raw pixels updated while it plays (step it once per frame).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"

namespace engine {

struct CameraDevice {
    std::string name;
    bool frontFacing = false;
};

class CameraStream {
  public:
    virtual ~CameraStream() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual const CameraDevice& device() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The latest frame; the same handle for the whole life of the stream.
    virtual SpriteRef picture() const = 0;
    // Called once per frame by the engine (CameraSystem::updateStreams) to take in a new frame.
    virtual void update() = 0;
};

class CameraSystem {
  public:
    virtual ~CameraSystem() = default;
    // Frame step 5: every open stream takes in its new frame.
    void updateStreams() {
        for (auto* s : streams_) s->update();
    }
    // Streams register themselves while they exist.
    void addStream(CameraStream* s) { streams_.push_back(s); }
    void removeStream(CameraStream* s) { std::erase(streams_, s); }
    virtual std::vector<CameraDevice> devices() = 0;
    // Nothing when the camera cannot be opened.
    // NOTE: a stream must be released before its camera system.
    virtual std::unique_ptr<CameraStream> open(const std::string& deviceName, int width, int height,
                                               int fps) = 0;

  private:
    std::vector<CameraStream*> streams_;
};

// A camera system of made-up cameras that show a moving test pattern; tests and machines
// without cameras configure it (an empty list means "no camera").
class SyntheticCameraSystem : public CameraSystem {
  public:
    explicit SyntheticCameraSystem(std::vector<CameraDevice> devices = {}) : devices_(std::move(devices)) {}
    std::vector<CameraDevice> devices() override { return devices_; }
    std::unique_ptr<CameraStream> open(const std::string& deviceName, int width, int height,
                                       int fps) override;
    void setDevices(std::vector<CameraDevice> d) { devices_ = std::move(d); }
    // Names of the devices opened so far, in order.
    const std::vector<std::string>& opened() const { return opened_; }

  private:
    std::vector<CameraDevice> devices_;
    std::vector<std::string> opened_;
};

// Video4Linux cameras (/dev/video*) on the desktop, captured in YUYV.
std::unique_ptr<CameraSystem> makeDesktopCameraSystem();

}  // namespace engine
