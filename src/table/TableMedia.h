#pragma once
// The table's media: the video a game names (fetched in advance into the data folder, played
// over the result) and the recorded voice clips of the local player's moments. Lives on the
// table screen's node; the composition root points the table's hooks at it.
//
// Decisions:
// - A download lands in "Videos/MyVideo.mp4" only whole and only when it looks like a video (not
//   empty, not a web page): a failed or wrong answer leaves the previous file as it was.
// - A newer download supersedes one still in flight; a playing video keeps its open file while a
//   new one is renamed over it.
#include <string>

#include "engine/io/WebClient.h"
#include "engine/scene/Node.h"
#include "engine/time/Routine.h"

class PlayUI;

class TableMedia : public engine::Behaviour {
  public:
    explicit TableMedia(PlayUI* table) : table_(table) {}

    void DownloadVideo(const std::string& url);
    void playVideo();
    void PlayVoiceSFX(int kind);
    // The path a video is kept at: <persistent data>/Videos/MyVideo.mp4.
    static std::string videoPathIn(const std::string& persistentDataPath);

  private:
    engine::Routine DownloadVideoRoutine(std::string url);
    engine::Routine loadFile(std::string address);
    PlayUI* table_;
    engine::WebOp download_;
    engine::RoutineId downloadRoutine_ = 0;
};
