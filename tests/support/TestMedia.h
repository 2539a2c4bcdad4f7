#pragma once
// Test media made on the spot with GStreamer's command line: no sample files are kept.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/media/JanusProcess.h"

namespace testmedia {

// Runs a command quietly; its exit status, or -1 when it could not run.
int run(std::vector<std::string> args);

// An H.264/AAC MP4 of a moving ball over a 440 Hz tone; false when it could not be made.
bool makeVideo(const std::filesystem::path& file, double seconds = 1.0, int width = 160, int height = 120);
// A WAV of a tone (no picture).
bool makeTone(const std::filesystem::path& file, double seconds = 0.5, double hz = 440);

// A Janus server on a free loopback port (scripts/janus.sh), stopped when this goes.
class JanusServer : public engine::JanusProcess {
  public:
    explicit JanusServer(const std::string& roomKey = "");
};

}  // namespace testmedia
