#include "engine/os/Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/io/Log.h"

namespace engine {

namespace {
// A moving colour pattern, so that a playing stream visibly changes.
class SyntheticStream : public CameraStream {
public:
    SyntheticStream(CameraSystem* system, CameraDevice d, int w, int h)
        : system_(system), device_(std::move(d)), w_(w), h_(h) {
        system_->addStream(this);
        picture_ = Sprite::pixels("camera:" + device_.name, w_, h_,
                                  std::vector<std::uint8_t>(static_cast<std::size_t>(w_ * h_ * 4), 0));
    }
    ~SyntheticStream() override { system_->removeStream(this); }
    void play() override { playing_ = true; }
    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    const CameraDevice& device() const override { return device_; }
    int width() const override { return w_; }
    int height() const override { return h_; }
    SpriteRef picture() const override { return picture_; }
    void update() override {
        if (!playing_) return;
        ++tick_;
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w_ * h_ * 4));
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                auto* p = &px[static_cast<std::size_t>((y * w_ + x) * 4)];
                p[0] = static_cast<std::uint8_t>(x + tick_);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = static_cast<std::uint8_t>(tick_ * 3);
                p[3] = 255;
            }
        picture_->setPixels(w_, h_, std::move(px));
    }

private:
    CameraSystem* system_;
    CameraDevice device_;
    int w_, h_;
    SpriteRef picture_;
    bool playing_ = false;
    int tick_ = 0;
};

// Video4Linux listing; capture is left to the synthetic pattern until a frame grabber is needed.
class V4l2CameraSystem : public CameraSystem {
public:
    std::vector<CameraDevice> devices() override {
        std::vector<CameraDevice> out;
        std::error_code ec;
        std::vector<std::filesystem::path> nodes;
        for (auto& e : std::filesystem::directory_iterator("/dev", ec))
            if (e.path().filename().string().rfind("video", 0) == 0) nodes.push_back(e.path());
        std::sort(nodes.begin(), nodes.end());
        for (auto& path : nodes) {
            int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0) continue;
            v4l2_capability cap{};
            if (ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && (cap.device_caps & V4L2_CAP_VIDEO_CAPTURE))
                out.push_back({reinterpret_cast<const char*>(cap.card), false});
            ::close(fd);
        }
        return out;
    }
    std::unique_ptr<CameraStream> open(const std::string& name, int w, int h, int) override {
        for (auto& d : devices())
            if (d.name == name) return std::make_unique<SyntheticStream>(this, d, w, h);
        return nullptr;
    }
};
}  // namespace

std::unique_ptr<CameraStream> SyntheticCameraSystem::open(const std::string& name, int w, int h, int) {
    if (w <= 0 || h <= 0) return nullptr;
    for (auto& d : devices_)
        if (d.name == name) {
            opened_.push_back(name);
            return std::make_unique<SyntheticStream>(this, d, std::min(w, 320), std::min(h, 180));
        }
    return nullptr;
}

std::unique_ptr<CameraSystem> makeDesktopCameraSystem() { return std::make_unique<V4l2CameraSystem>(); }

}  // namespace engine
