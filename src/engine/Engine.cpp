/*
 * Builds the engine's parts in dependency order, drives them frame by frame and takes them down in
 * a chosen order. A file-level pointer names the current engine: construction and each step point
 * it at the engine at work, and a step puts the previous one back when it ends. step() and
 * stepNetwork() share the network work, while nextWorkAt() tells the frame loop when a frame is
 * next needed.
 */
#include "engine/Engine.h"

#include <vector>

#include "engine/scene/PaintedCache.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
// Engines alive, oldest first; the newest is current between frames.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> live;
    return live;
}
}  // namespace

Engine* Engine::current() {
    return gCurrent;
}

// Each part is built after those it is handed: the folders are ensured before paths inside them
// are used, and the web client exists before the picture loader that borrows it.
Engine::Engine(EngineServices s) : folders_(std::move(s.folders)) {
    liveEngines().push_back(this);
    gCurrent = this;
    view_.designSize = s.designSize;
    view_.windowSize = s.designSize;
    folders_.ensure();
    scene_ = std::make_unique<Scene>(this);
    scene_->root()->setSize(s.designSize);
    scheduler_ = std::make_unique<Scheduler>(clock_);
    tweens_ = std::make_unique<TweenManager>(clock_);
    input_ = std::make_unique<InputDispatcher>(*scene_, clock_, view_);
    preferences_ = s.preferences ? std::move(s.preferences)
                                 : std::unique_ptr<Preferences>(SqlitePreferences::open(
                                       folders_.persistentDataPath() / "preferences.sqlite"));
    web_ = std::make_unique<WebClient>(s.web);
    web_->setOnFinished([this] { wakeup_.notify(); });
    pictures_ = std::make_unique<PictureLoader>(*web_, folders_.persistentDataPath() / "pictures", s.pictures);
    phone_ = s.phone ? std::move(s.phone)
                     : std::make_unique<DesktopPhoneBridge>(folders_.persistentDataPath().string(),
                                                            "Cardgame", "1.0.0");
    cameras_ = s.cameras ? std::move(s.cameras) : makeDesktopCameraSystem();
    audio_ = s.audio ? std::move(s.audio) : std::make_unique<RecordingAudio>();
    sprites_ = std::make_unique<SpriteCatalog>(s.assetDir);
    paintedCache_ = std::make_unique<PaintedCache>(folders_.persistentDataPath() / "painted", builtArtVersion());
}

Engine::~Engine() {
    // Components' onDestroy may still reach the services: the scene goes first.
    scene_.reset();
    tweens_.reset();
    scheduler_.reset();
    input_.reset();
    pictures_.reset();
    // wakeup_ is declared after web_, so member order would destroy it first; ending the client
    // here comes while its finished callback still has a live wakeup to notify.
    web_.reset();
    std::erase(liveEngines(), this);
    if (gCurrent == this) gCurrent = liveEngines().empty() ? nullptr : liveEngines().back();
}

// Null keeps the present output, so audio() still has one to return.
void Engine::setAudio(std::unique_ptr<AudioOutput> audio) {
    if (audio) audio_ = std::move(audio);
}

void Engine::step(double dt) {
    Engine* before = gCurrent;
    gCurrent = this;  // callbacks of this frame see this engine
    clock_.advance(dt);
    // Cleared before the frame's callbacks run, so a frame they ask for is kept. Asked for 2.0
    // with the clock at 2.0, it goes back to infinity.
    if (clock_.realTime() + kTimeEpsilon >= frameAsked_) frameAsked_ = std::numeric_limits<double>::infinity();
    input_->flush();
    web_->poll();
    pictures_->poll();
    onNetwork();
    scheduler_->step();
    tweens_->step();
    scene_->update(clock_.gameDelta());
    onUpdate(clock_.gameDelta());
    cameras_->updateStreams();
    if (auto* rec = dynamic_cast<RecordingAudio*>(audio_.get())) rec->advance(clock_.realDelta());
    scene_->flushDestroyed();
    onRender();
    gCurrent = before;
}

void Engine::stepNetwork(double sinceFrame) {
    Engine* before = gCurrent;
    gCurrent = this;
    clock_.setBetweenFrames(sinceFrame);
    web_->poll();
    pictures_->poll();
    onNetwork();
    scheduler_->resumeConditions();
    scene_->flushDestroyed();
    clock_.setBetweenFrames(0);
    gCurrent = before;
}

double Engine::nextWorkAt() const {
    const double now = clock_.realTime();
    if (input_->hasQueued() || web_->hasFinished() || pictures_->pending() > 0)
        return now;
    // With a timer at 5.0, an asked-for frame at 4.5 and a tween event at 6.0, the answer is 4.5.
    return std::min({scheduler_->nextDue(), frameAsked_, tweens_->nextEventAt()});
}

}  // namespace engine
