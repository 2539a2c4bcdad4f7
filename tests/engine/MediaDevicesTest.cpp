// The call's sources: the first camera and microphone found, the test pattern and tone where
// there is none or where test sources are asked for.
#include <gtest/gtest.h>

#include "engine/media/MediaDevices.h"

using engine::MediaDevice;
using Kind = engine::MediaDevice::Kind;

// Checks how a call's video and audio sources are chosen from a list of devices, and that the
// devices probed on this machine have usable descriptions. The choice is tested on made-up
// devices, so it needs no hardware. Video and audio are decided apart from each other: one can be
// a real device while the other is a test source.
TEST(MediaDevices, TheFirstCameraAndMicrophoneAreSentAndTestSourcesStandInForMissingOnes) {
    const MediaDevice cam0{Kind::Camera, "Front", "v4l2src device=\"/dev/video0\""};
    const MediaDevice cam1{Kind::Camera, "USB", "v4l2src device=\"/dev/video2\""};
    const MediaDevice pulse{Kind::Microphone, "Headset", "pulsesrc device=\"alsa_input.usb\""};
    const MediaDevice alsa{Kind::Microphone, "Built-in", "alsasrc device=\"hw:0\""};
    // Place in the list decides, not the device's number: with cam1 ahead of cam0, cam1 is sent.
    struct Case {
        const char* what;
        std::vector<MediaDevice> found;
        bool testSources;
        std::string video, audio;  // "" for the test pattern or tone
    } cases[] = {
        {"nothing found", {}, false, "", ""},
        {"both", {cam0, cam1, pulse, alsa}, false, cam0.element, pulse.element},
        {"listed out of order", {alsa, cam1, pulse, cam0}, false, cam1.element, alsa.element},
        {"a microphone only", {alsa}, false, "", alsa.element},
        {"a camera only", {cam1}, false, cam1.element, ""},
        {"test sources asked for", {cam0, pulse}, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::MediaSources s = engine::chooseMediaSources(c.found, c.testSources, 550);
        // An empty expected string does two jobs: it says the test flag must be set and selects
        // the full test element to compare with. The 550 passed above comes back as freq=550.
        EXPECT_EQ(s.testVideo, c.video.empty());
        EXPECT_EQ(s.testAudio, c.audio.empty());
        EXPECT_EQ(s.video, c.video.empty() ? "videotestsrc is-live=true pattern=ball" : c.video);
        EXPECT_EQ(s.audio, c.audio.empty() ? "audiotestsrc is-live=true wave=sine volume=0.4 freq=550" : c.audio);
    }
}

// Runs on whatever this machine has, so it checks the form of each entry and expects no particular
// device or number of them.
TEST(MediaDevices, EveryDeviceFoundOpensThroughASourceElement) {
    for (const MediaDevice& d : engine::probeMediaDevices()) {
        SCOPED_TRACE(d.name);
        EXPECT_FALSE(d.name.empty());
        EXPECT_NE(d.element.find("src"), std::string::npos) << d.element;
        EXPECT_EQ(d.element.find("monitor"), std::string::npos) << "a sink's monitor is no microphone";
    }
}
