#pragma once
// The cameras and microphones of the machine, as GStreamer's device monitor finds them
// (Video4Linux cameras; PulseAudio or ALSA microphones), and the sources a call sends from them.
//
// Decisions:
// - A call looks again each time it starts sending: a camera plugged in between two tables is used.
// - Where there is no camera or no microphone, a moving test pattern or a tone stands in, so the
//   other players still see and hear that the seat is live.
// - A sink's monitor is no microphone and is left out.
#include <string>
#include <vector>

namespace engine {

struct MediaDevice {
    enum class Kind { Camera, Microphone };
    Kind kind = Kind::Camera;
    std::string name;     // as the system shows it
    std::string element;  // the GStreamer source that opens it: "v4l2src device=/dev/video0"
};

std::vector<MediaDevice> probeMediaDevices();

// Launch descriptions of the call's two sources (raw video or raw audio, caps left to the caller).
struct MediaSources {
    std::string video, audio;
    bool testVideo = true, testAudio = true;  // the test pattern or the tone stands in
};
// testSources: the test pattern and the tone whatever was found.
MediaSources chooseMediaSources(const std::vector<MediaDevice>& found, bool testSources, double toneHz);

}  // namespace engine
