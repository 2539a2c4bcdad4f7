/*
 * Plays an advert file through the engine's VideoPlayer on a node of its own. The constructor
 * connects the player's signals; open then stores the ready callback and starts preparing, and the
 * first signal of success or error answers it.
 */
#include "economy/MediaAdPlayer.h"

#include "engine/media/VideoPlayer.h"

MediaAdPlayer::MediaAdPlayer(engine::Node* host, double statedSeconds) : stated_(statedSeconds) {
    engine::Node* n = host->createChild("AdVideoPlayer");
    node_ = n;
    video_ = n->addComponent<engine::VideoPlayer>();
    // Signals are raised from the player's poll, on the main thread.
    video_->prepareCompleted.connect([this] {
        // exchange empties ready_ before the call, so each open is answered at most once and the
        // callback may itself set a new one.
        if (auto ready = std::exchange(ready_, nullptr)) ready("");
    });
    video_->errorReceived.connect([this](const std::string& why) {
        if (auto ready = std::exchange(ready_, nullptr)) ready(why);
    });
    video_->loopPointReached.connect([this] {
        if (finished_) return;
        finished_ = true;
        if (onFinished) onFinished();
    });
}

MediaAdPlayer::~MediaAdPlayer() {
    // When the host has been torn down first, the node took the video component with it and video_
    // must not be touched.
    if (node_.alive()) {
        video_->stop();
        node_->destroy();
    }
}

void MediaAdPlayer::open(const std::filesystem::path& file, std::function<void(const std::string& error)> ready) {
    ready_ = std::move(ready);
    finished_ = false;
    video_->setUrl(file.string());
    video_->prepare();
}

void MediaAdPlayer::play() { video_->play(); }

void MediaAdPlayer::stop() {
    if (node_.alive()) video_->stop();
}

void MediaAdPlayer::step(double) {
    // The player moves on by itself (its node's update); the view only reads it.
}

double MediaAdPlayer::duration() const {
    const double length = video_->lengthSeconds();
    // Until the stream's length is known, the length stated by the server stands in: 0 from the
    // player and 15 stated gives 15.
    return length > 0 ? length : stated_;
}

double MediaAdPlayer::position() const { return video_->positionSeconds(); }

engine::SpriteRef MediaAdPlayer::frame() const { return video_->picture(); }
