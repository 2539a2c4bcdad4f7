#pragma once
// What a rewarded advert needs of a video player: open a file, play it into a picture, report its
// end. The game plays adverts on the engine's media player (MediaAdPlayer); FileCheckedPlayer
// (below) plays by the stated length with no frames, for tests on the manual clock and for the
// headless client, which shows none.
//
// Decision: the interface is the advert's, small on purpose (open, play, stop, frame, end), so the
// media player plugs in with a thin adapter and the advert logic never sees GStreamer. Opening
// answers later (a player prerolls on its own threads), always on the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Sprite.h"

class AdVideoPlayer {
  public:
    virtual ~AdVideoPlayer() = default;
    // Prepares the file; ready runs once, with an empty error when it plays, else why it cannot.
    virtual void open(const std::filesystem::path& file, std::function<void(const std::string& error)> ready) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    // Moves playback on by the frame's real time; runs onFinished once at the end.
    virtual void step(double realSeconds) = 0;
    virtual double duration() const = 0;
    virtual double position() const = 0;
    // The picture the video draws into (may stay empty on a player that shows no frames).
    virtual engine::SpriteRef frame() const = 0;

    std::function<void()> onFinished;
};

// Checks the file's container (WebM/Matroska, MP4, Ogg) by its first bytes and plays for the
// duration the advert service states, showing no frames (tests on the manual clock, headless runs).
class FileCheckedPlayer : public AdVideoPlayer {
  public:
    explicit FileCheckedPlayer(double statedSeconds) : duration_(statedSeconds) {}
    void open(const std::filesystem::path& file, std::function<void(const std::string& error)> ready) override;
    void play() override { playing_ = opened_; }
    void stop() override { playing_ = false; }
    void step(double realSeconds) override;
    double duration() const override { return duration_; }
    double position() const override { return position_; }
    engine::SpriteRef frame() const override { return nullptr; }

  private:
    double duration_;
    double position_ = 0;
    bool opened_ = false;
    bool playing_ = false;
    bool finished_ = false;
};

// Makes the player for one advert video of the stated length.
using AdVideoPlayerFactory = std::function<std::unique_ptr<AdVideoPlayer>(double statedSeconds)>;
