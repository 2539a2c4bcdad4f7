#pragma once
// The advert's video player on the engine's media player: decodes the advert's file into the
// picture the advert view shows, with its sound, and reports the end of the stream.
#include "economy/AdVideoPlayer.h"
#include "engine/scene/Node.h"

namespace engine {
class VideoPlayer;
}

class MediaAdPlayer : public AdVideoPlayer {
  public:
    // `host`: a node that lives for the whole run; the player's own node goes under it.
    MediaAdPlayer(engine::Node* host, double statedSeconds);
    ~MediaAdPlayer() override;

    void open(const std::filesystem::path& file, std::function<void(const std::string& error)> ready) override;
    void play() override;
    void stop() override;
    void step(double realSeconds) override;
    double duration() const override;
    double position() const override;
    engine::SpriteRef frame() const override;

  private:
    engine::NodeRef node_;
    engine::VideoPlayer* video_ = nullptr;
    double stated_;
    std::function<void(const std::string&)> ready_;
    bool finished_ = false;
};
