#pragma once
// The table video's view: a dimmed full-screen panel with the picture, fitted, and a close button.
// Init(path) plays the file once through the engine's video player; onClose() deletes the file
// and removes the view half a second later.
//
// Decisions:
// - Closing deletes the file only when it is still the one this view played: a download that
//   replaced it meanwhile belongs to the next game and is kept.
// - A file the player cannot play closes the view at once (it would only cover the result).
#include <cstdint>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/time/Routine.h"

namespace engine {
class Image;
class SoundSource;
class VideoPlayer;
}  // namespace engine

class StreamVideo : public engine::Behaviour {
  public:
    engine::Image* image = nullptr;
    engine::VideoPlayer* videoPlayer = nullptr;
    engine::Node* videoSource = nullptr;  // not used
    engine::SoundSource* audioSource = nullptr;
    std::string videoPath;

    static engine::Template<> makeTemplate();

    void Init(const std::string& path);
    void onClose();
    bool closing() const { return closing_; }

  protected:
    void update(double dt) override;

  private:
    engine::Routine PlayVideo();
    void fitPicture();
    std::uintmax_t fileId_ = 0;
    bool closing_ = false;
};
