#include "engine/os/Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Video4Linux cameras: devices listed from /dev/video*, frames captured by memory-mapped
// streaming in YUYV and turned into RGBA once per frame (without blocking).
class V4l2Stream : public CameraStream {
  public:
    static std::unique_ptr<V4l2Stream> open(CameraSystem* system, const CameraDevice& device,
                                            const std::string& path, int w, int h, int fps) {
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) return nullptr;
        std::unique_ptr<V4l2Stream> s(new V4l2Stream(system, device, fd));
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = static_cast<__u32>(w);
        fmt.fmt.pix.height = static_cast<__u32>(h);
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        if (xioctl(fd, VIDIOC_S_FMT, &fmt) != 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
            log().warn("camera " + device.name + ": no YUYV format");
            return nullptr;
        }
        s->w_ = static_cast<int>(fmt.fmt.pix.width);
        s->h_ = static_cast<int>(fmt.fmt.pix.height);
        s->stride_ =
            static_cast<int>(fmt.fmt.pix.bytesperline ? fmt.fmt.pix.bytesperline : fmt.fmt.pix.width * 2);
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe = {1, static_cast<__u32>(fps > 0 ? fps : 30)};
        xioctl(fd, VIDIOC_S_PARM, &parm);  // a hint; cameras pick their nearest rate
        v4l2_requestbuffers req{};
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd, VIDIOC_REQBUFS, &req) != 0 || req.count < 2) return nullptr;
        for (__u32 i = 0; i < req.count; ++i) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = i;
            if (xioctl(fd, VIDIOC_QUERYBUF, &b) != 0) return nullptr;
            void* p = mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, b.m.offset);
            if (p == MAP_FAILED) return nullptr;
            s->buffers_.push_back({p, b.length});
            if (xioctl(fd, VIDIOC_QBUF, &b) != 0) return nullptr;
        }
        s->picture_ =
            Sprite::pixels("camera:" + device.name, s->w_, s->h_,
                           std::vector<std::uint8_t>(static_cast<std::size_t>(s->w_ * s->h_ * 4), 0));
        return s;
    }
    ~V4l2Stream() override {
        stop();
        for (auto& b : buffers_) munmap(b.start, b.length);
        ::close(fd_);
        system_->removeStream(this);
    }
    void play() override {
        if (playing_) return;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        playing_ = xioctl(fd_, VIDIOC_STREAMON, &type) == 0;
        if (!playing_) log().warn("camera " + device_.name + ": cannot start");
    }
    void stop() override {
        if (!playing_) return;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(fd_, VIDIOC_STREAMOFF, &type);
        playing_ = false;
        // STREAMOFF takes every buffer back; queue them again for the next play().
        for (std::size_t i = 0; i < buffers_.size(); ++i) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = static_cast<__u32>(i);
            xioctl(fd_, VIDIOC_QBUF, &b);
        }
    }
    bool isPlaying() const override { return playing_; }
    const CameraDevice& device() const override { return device_; }
    int width() const override { return w_; }
    int height() const override { return h_; }
    SpriteRef picture() const override { return picture_; }
    void update() override {
        if (!playing_) return;
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_DQBUF, &b) != 0) return;  // EAGAIN: no new frame yet
        const auto* src = static_cast<const std::uint8_t*>(buffers_[b.index].start);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w_ * h_ * 4));
        for (int y = 0; y < h_; ++y) {
            const std::uint8_t* row = src + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
            if (static_cast<std::size_t>((y + 1) * stride_) > b.bytesused) break;
            for (int x = 0; x + 1 < w_; x += 2) {
                const int y0 = row[x * 2], u = row[x * 2 + 1] - 128, y1 = row[x * 2 + 2],
                          v = row[x * 2 + 3] - 128;
                for (int k = 0; k < 2; ++k) {
                    const int c = (k == 0 ? y0 : y1) - 16;
                    auto* d = &rgba[static_cast<std::size_t>((y * w_ + x + k) * 4)];
                    d[0] = clampByte((298 * c + 409 * v + 128) >> 8);
                    d[1] = clampByte((298 * c - 100 * u - 208 * v + 128) >> 8);
                    d[2] = clampByte((298 * c + 516 * u + 128) >> 8);
                    d[3] = 255;
                }
            }
        }
        picture_->setPixels(w_, h_, std::move(rgba));
        xioctl(fd_, VIDIOC_QBUF, &b);
    }

  private:
    V4l2Stream(CameraSystem* system, CameraDevice device, int fd)
        : system_(system), device_(std::move(device)), fd_(fd) {
        system_->addStream(this);
    }
    static int xioctl(int fd, unsigned long request, void* arg) {
        int r;
        do r = ioctl(fd, request, arg);
        while (r == -1 && errno == EINTR);
        return r;
    }
    static std::uint8_t clampByte(int v) {
        return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    struct Buffer {
        void* start;
        std::size_t length;
    };
    CameraSystem* system_;
    CameraDevice device_;
    int fd_;
    int w_ = 0, h_ = 0, stride_ = 0;
    std::vector<Buffer> buffers_;
    SpriteRef picture_;
    bool playing_ = false;
};

class V4l2CameraSystem : public CameraSystem {
  public:
    std::vector<CameraDevice> devices() override {
        scan();
        std::vector<CameraDevice> out;
        for (auto& [d, path] : found_) out.push_back(d);
        return out;
    }
    std::unique_ptr<CameraStream> open(const std::string& name, int w, int h, int fps) override {
        if (w <= 0 || h <= 0) return nullptr;
        scan();
        for (auto& [d, path] : found_)
            if (d.name == name) return V4l2Stream::open(this, d, path, w, h, fps);
        return nullptr;
    }

  private:
    void scan() {
        found_.clear();
        std::error_code ec;
        std::vector<std::filesystem::path> nodes;
        for (auto& e : std::filesystem::directory_iterator("/dev", ec))
            if (e.path().filename().string().rfind("video", 0) == 0) nodes.push_back(e.path());
        std::sort(nodes.begin(), nodes.end());
        for (auto& path : nodes) {
            int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0) continue;
            v4l2_capability cap{};
            if (ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && (cap.device_caps & V4L2_CAP_VIDEO_CAPTURE) &&
                (cap.device_caps & V4L2_CAP_STREAMING))
                found_.push_back(
                    {CameraDevice{reinterpret_cast<const char*>(cap.card), false}, path.string()});
            ::close(fd);
        }
    }
    std::vector<std::pair<CameraDevice, std::string>> found_;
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

std::unique_ptr<CameraSystem> makeDesktopCameraSystem() {
    return std::make_unique<V4l2CameraSystem>();
}

}  // namespace engine
