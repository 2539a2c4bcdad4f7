#pragma once
// The engine's video player: decodes a file or an address into RGBA frames that the main thread
// takes in once per frame (a Pixels sprite, drawn by any Image), and its sound into a stream of
// the engine's audio output, following the volume and mute of a sound source when it has one.
//
// Decisions:
// - GStreamer (playbin) decodes on its own threads; its frames and bus messages are queued and
//   only ever applied in update() on the main thread, so game code sees no other thread.
// - Nothing starts by itself: prepare() prerolls (the first frame and the length are known when
//   prepared), play() starts, pause() holds, stop() drops back to nothing decoded.
// - A source that has no video track, or is no media at all, fails with error() set; so does an
//   address that cannot be fetched. A failed player stays failed until its url is set again.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Signal.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class SoundSource;

class VideoPlayer : public Component {
  public:
    enum class State { Idle, Preparing, Prepared, Playing, Paused, Ended, Failed };

    VideoPlayer();
    ~VideoPlayer() override;

    // A path or an address (file://, http://, https://); resets the player to Idle.
    void setUrl(std::string url);
    const std::string& url() const { return url_; }
    // The sound follows this source's volume and mute (the source itself plays nothing).
    void setAudioSource(SoundSource* source) { audioSource_ = source; }
    SoundSource* audioSource() const { return audioSource_; }

    void prepare();
    void play();  // prepares first when needed
    void pause();
    void stop();  // back to Idle, the picture keeps its last frame

    State state() const { return state_; }
    bool isPrepared() const;
    bool isPlaying() const { return state_ == State::Playing; }
    const std::string& error() const { return error_; }
    // The latest frame; the same handle for the player's whole life.
    const SpriteRef& picture() const { return picture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    double lengthSeconds() const { return length_; }
    double positionSeconds() const;
    // Frames taken in so far, and frames the decoder produced that were replaced unseen.
    std::uint64_t framesShown() const { return framesShown_; }
    std::uint64_t framesDropped() const;
    bool hasAudio() const { return hasAudio_; }
    // Preparing that takes longer (real time) fails: an address that never answers, a stalled demuxer.
    void setPrepareTimeout(double seconds) { prepareTimeout_ = seconds; }

    Signal<> prepareCompleted;
    Signal<> loopPointReached;  // end of stream
    Signal<const std::string&> errorReceived;

    // Takes in the newest frame and the decoder's messages; also called by the frame loop.
    void poll();

  protected:
    void update(double) override { poll(); }
    bool wantsUpdate() const override { return true; }
    void onDestroy() override;

  private:
    struct Impl;
    void fail(const std::string& why);
    void teardown();
    void applyVolume();

    std::unique_ptr<Impl> impl_;
    std::string url_;
    SoundSource* audioSource_ = nullptr;
    State state_ = State::Idle;
    bool playWhenPrepared_ = false;
    std::string error_;
    SpriteRef picture_;
    int width_ = 0, height_ = 0;
    double length_ = 0;
    std::uint64_t framesShown_ = 0;
    bool hasAudio_ = false;
    float appliedVolume_ = -1;
    double prepareTimeout_ = 20;
    double prepareStarted_ = 0;  // steady-clock seconds
};

// Starts GStreamer once for the process; false (with the reason logged) when it cannot start.
bool mediaInit();

}  // namespace engine
