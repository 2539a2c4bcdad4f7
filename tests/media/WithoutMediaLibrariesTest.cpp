// The first use of video, media devices and notices where GLib does not load (CTest puts a file of
// its name that is no library first on LD_LIBRARY_PATH, so GStreamer and libnotify cannot load
// either): each fails as where it is missing, nothing crashes, and why is logged once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/media/MediaDevices.h"
#include "engine/media/RtcCall.h"
#include "engine/media/VideoPlayer.h"
#include "engine/os/GLibLibrary.h"
#include "media/DesktopNotifier.h"
#include "support/TestWorld.h"

namespace {

std::size_t warningsWith(const TestWorld& world, std::string_view fragment) {
    const auto& lines = world.logLines();
    return std::count_if(lines.begin(), lines.end(), [&](const TestWorld::LogLine& l) {
        return l.level == engine::LogLevel::Warn && l.text.find(fragment) != std::string::npos;
    });
}

TEST(WithoutMediaLibraries, VideoDevicesAndNoticesFailAsWhereMissingAndSayWhyOnce) {
    TestWorld world;
    ASSERT_FALSE(engine::glibLibrary().load()) << "run by CTest, which makes GLib unloadable";
    auto* player = world.root()->createChild("Video")->addComponent<engine::VideoPlayer>();
    for (int attempt = 0; attempt < 2; ++attempt) {
        player->setUrl("clip.mp4");
        player->prepare();
        EXPECT_EQ(player->state(), engine::VideoPlayer::State::Failed);
        EXPECT_EQ(player->error(), "no media framework");
        player->poll();
        EXPECT_TRUE(engine::probeMediaDevices().empty());
        EXPECT_EQ(engine::RtcCall::version(), "0.0.0");  // no GStreamer to ask
        DesktopNotifier notifier("cardgame-test");
        EXPECT_FALSE(notifier.show("Buddy request", "Asha wants you", Json::object()));
        notifier.pump();
    }
    EXPECT_EQ(warningsWith(world, "GLib cannot load: "), 1u);
    EXPECT_EQ(warningsWith(world, "libglib-2.0.so.0: file too short"), 1u);
    EXPECT_EQ(warningsWith(world, "GStreamer cannot load: GLib did not"), 1u);
    EXPECT_EQ(warningsWith(world, "libnotify cannot load: GLib did not"), 1u);
    EXPECT_EQ(warningsWith(world, "video: no media framework"), 2u);
}

}  // namespace
