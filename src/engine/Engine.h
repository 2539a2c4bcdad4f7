#pragma once
// The engine: owns the clock, scheduler, tweens, input dispatcher, scene, preferences, web
// client, folders, phone bridge, cameras, audio and log, and runs one frame in step(dt):
//
//   1. input: deliver queued pointer, key and application events (unless the dispatcher is off)
//   2. network: finished web requests are handed over, decoded pictures too, then onNetwork (the socket client delivers its queue)
//   3. routines resume and invokes fire
//   4. tweens step
//   5. per-frame updates: components' start()/update(), then onUpdate, cameras
//   6. nodes destroyed during the frame are deleted, then onRender (the renderer draws)
//
// Between frames the frame loop may run stepNetwork(): only step 2 and the routines waiting on a
// condition (what waits for an answer), then the deletions. The transport thread and the web
// client's worker ask for it through wakeup(), so an answer is handled when it arrives instead of
// at the next frame.
// Decision: such a step leaves the frame count and the deltas alone, and what it runs reads the
// clocks at the frame before plus the time since (engine/time/Clock.h), so what it starts is timed
// from when it started.
//
// Engine::current() is the engine being stepped, else the newest one alive; engine::tweens() and friends
// use it. Game code takes its services from here; tests build it through TestWorld.

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Signal.h"
#include "engine/core/Wakeup.h"
#include "engine/input/InputDispatcher.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/PictureLoader.h"
#include "engine/io/Preferences.h"
#include "engine/io/WebClient.h"
#include "engine/os/Camera.h"
#include "engine/os/PhoneBridge.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/time/Clock.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Tween.h"

namespace engine {

class PaintedCache;

struct EngineServices {
    Folders folders;
    std::unique_ptr<Preferences> preferences;  // default: SqlitePreferences in the data folder
    std::unique_ptr<PhoneBridge> phone;        // default: DesktopPhoneBridge
    std::unique_ptr<CameraSystem> cameras;     // default: Video4Linux cameras
    std::unique_ptr<AudioOutput> audio;        // default: RecordingAudio (silent)
    WebSettings web;
    PictureLoaderSettings pictures;
    std::string assetDir = CARDGAME_ASSET_DIR;
    Vec2 designSize{1280, 720};
};

class Engine {
  public:
    explicit Engine(EngineServices services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return *scheduler_; }
    TweenManager& tweens() { return *tweens_; }
    InputDispatcher& input() { return *input_; }
    View& view() { return view_; }
    Scene& scene() { return *scene_; }
    Node* root() { return scene_->root(); }
    Preferences& preferences() { return *preferences_; }
    WebClient& web() { return *web_; }
    // Remote pictures, cached on disk under the persistent data folder ("pictures/").
    PictureLoader& pictures() { return *pictures_; }
    Folders& folders() { return folders_; }
    PhoneBridge& phone() { return *phone_; }
    CameraSystem& cameras() { return *cameras_; }
    AudioOutput& audio() { return *audio_; }
    SpriteCatalog& sprites() { return *sprites_; }
    // Painted pictures kept between runs, under the persistent data folder ("painted/"); the
    // renderer paints through it.
    PaintedCache& paintedCache() { return *paintedCache_; }
    Log& log() { return engine::log(); }

    // Replaces the audio output (the renderer installs SDL_mixer's).
    void setAudio(std::unique_ptr<AudioOutput> audio);

    // Runs one frame of dt seconds of real time.
    void step(double dt);
    // Between two frames: the network step and the routines it may have released (see above).
    // sinceFrame: the real seconds since the last frame (the frame loop's reading).
    void stepNetwork(double sinceFrame = 0);
    // Notified from any thread when something waits for stepNetwork().
    Wakeup& wakeup() { return wakeup_; }

    // Idling (a headless run has nothing to draw): the real time on this engine's clock of the
    // next frame with work to do. The clock's time while input is queued, a routine waits for the
    // next frame, or requests or pictures are under way; else the earliest timer, asked-for
    // frame, or moment a tween ends with a completion to call that may not wait (its other steps
    // only move the picture); infinity when nothing is scheduled. An event handled between frames
    // counts only for what it started or asked for.
    double nextWorkAt() const;
    // A frame at that real time at the latest, for what polls on frames (the bot's touches).
    void requestFrameAt(double realTime) { frameAsked_ = std::min(frameAsked_, realTime); }
    // Set by game code to end the frame loop.
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // Frame step 2 hook (after the web client): the socket client delivers its events here.
    Signal<> onNetwork;
    // Frame step 5 hook, after the components' updates.
    Signal<double> onUpdate;
    // Frame step 6 hook, after destroyed nodes are gone.
    Signal<> onRender;

  private:
    Clock clock_;
    View view_;
    Folders folders_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<InputDispatcher> input_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<WebClient> web_;
    std::unique_ptr<PictureLoader> pictures_;
    std::unique_ptr<PhoneBridge> phone_;
    std::unique_ptr<CameraSystem> cameras_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<SpriteCatalog> sprites_;
    std::unique_ptr<PaintedCache> paintedCache_;
    Wakeup wakeup_;
    double frameAsked_ = std::numeric_limits<double>::infinity();
    bool quit_ = false;
};

// Shorthands for the current engine. (Not "clock()": that would clash with the C library's.)
inline Clock& engineClock() {
    return Engine::current()->clock();
}
inline InputDispatcher& input() {
    return Engine::current()->input();
}
inline Preferences& prefs() {
    return Engine::current()->preferences();
}
inline WebClient& web() {
    return Engine::current()->web();
}
inline PhoneBridge& phone() {
    return Engine::current()->phone();
}

}  // namespace engine
