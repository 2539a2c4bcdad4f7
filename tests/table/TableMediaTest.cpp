// The table's media: the game's video (download, play over the result, close), the recorded voice
// clips and the decorative components of the celebration.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "PlayTable.h"
#include "engine/audio/SoundSource.h"
#include "engine/io/Files.h"
#include "engine/media/VideoPlayer.h"
#include "engine/scene/Widgets.h"
#include "support/TestMedia.h"
#include "table/Decorations.h"
#include "table/StreamVideo.h"
#include "table/TableMedia.h"
#include "table/WinUI.h"

namespace fs = std::filesystem;

namespace {

// Each test runs a signed-in client whose web requests are answered from the `answers` map instead
// of a server. The fixture makes a one-second video once per test and keeps its bytes in `clip`,
// so a test can serve them whole, cut or extended and compare the stored file byte for byte.
class TableMediaTest : public ::testing::Test {
  protected:
    // The data folder must exist before the source video is written into it, and `clip` is read
    // back from that file. A failed ASSERT here ends SetUp, and googletest then skips the test
    // body.
    void SetUp() override {
        data = world.folders().persistentDataPath();
        fs::create_directories(data);
        ASSERT_TRUE(testmedia::makeVideo(data / "source.mp4", 1.0));
        clip = engine::readFile(data / "source.mp4").value_or("");
        // The map is searched on each request, so a test may add or change answers after SetUp. A
        // URL without an entry gets a 404.
        world.engine().web().setInterceptor([this](const engine::WebRequestInfo& r) -> std::optional<engine::WebResponse> {
            ++requests;
            auto it = answers.find(r.url);
            if (it == answers.end()) return engine::WebResponse{404, "", "", {}, {}};
            return it->second;
        });
        dealTable(world, {"k-9", "l-3"}, {{"c-2"}, {"c-12"}, {"c-13"}});
    }
    static engine::WebResponse answer(long status, std::string body, std::string type) {
        engine::WebResponse r;
        r.status = status;
        r.body = std::move(body);
        r.headers = {{"Content-Type", type}};
        return r;
    }
    std::string videoPath() const { return TableMedia::videoPathIn(data.string()); }
    // Goes through the UI's own download call, then lets 0.1 s of client time pass so the answer
    // is handled before the caller looks at the disk.
    void download(const std::string& url) {
        world.ui().DownloadVideo(url);
        world.advance(0.1);
    }
    // Searches the scene on each call instead of keeping a pointer, so it gives null once the view
    // has been destroyed.
    StreamVideo* view() const { return world.findComponent<StreamVideo>("StreamVideo"); }
    // The video decodes on GStreamer's clock: frames with a little real time between them.
    template <class F>
    bool runUntil(F done, double seconds = 10) {
        // The limit is real time, not the world's clock: if decoding stalls, the loop gives up
        // after `seconds` and returns false, which callers turn into a failure with ASSERT_TRUE.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // The frame comes before the check, so `done` sees the state after at least one
            // update.
            world.frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TableWorld world;
    fs::path data;
    std::string clip;
    std::map<std::string, engine::WebResponse> answers;
    int requests = 0;
};

TEST_F(TableMediaTest, ADownloadLandsWholeAndOnlyWhenItIsAVideo) {
    answers["http://v/ok.mp4"] = answer(200, clip, "video/mp4");
    answers["http://v/page"] = answer(200, "<!DOCTYPE html><html>moved</html>", "text/html");
    answers["http://v/page-as-video"] = answer(200, "  <html>moved</html>", "video/mp4");
    answers["http://v/empty"] = answer(200, "", "video/mp4");
    answers["http://v/broken"] = answer(500, "oops", "text/plain");

    download("http://v/ok.mp4");
    ASSERT_TRUE(fs::exists(videoPath()));
    EXPECT_EQ(engine::readFile(videoPath()).value_or(""), clip);
    EXPECT_TRUE(world.logContains("videoPath: " + videoPath()));
    // Four ways to be refused: an HTML content type, an HTML body under a video type (with leading
    // blanks), an empty body, and an error status. Each runs with the good file already in place.
    for (const char* bad : {"http://v/page", "http://v/page-as-video", "http://v/empty", "http://v/broken"}) {
        SCOPED_TRACE(bad);
        // Clearing the log ties the "Error : " line to this URL; otherwise the message of an
        // earlier round would satisfy the check.
        world.clearLog();
        download(bad);
        EXPECT_TRUE(world.logContains("Error : "));
        EXPECT_EQ(engine::readFile(videoPath()).value_or(""), clip);  // the good one stays whole
        EXPECT_FALSE(fs::exists(videoPath() + ".incoming"));
        EXPECT_FALSE(fs::exists(videoPath() + ".incoming.part"));
    }
    // A second good download replaces the first.
    answers["http://v/two.mp4"] = answer(200, clip + "tail", "video/mp4");
    download("http://v/two.mp4");
    // The added "tail" makes the two bodies differ, so this check fails if the first file is still
    // there.
    EXPECT_EQ(engine::readFile(videoPath()).value_or(""), clip + "tail");
}

TEST_F(TableMediaTest, TheServerNamesTheVideoOnRtsAndTheResultPlaysItThenCloseDeletesIt) {
    answers["http://v/game.mp4"] = answer(200, clip, "video/mp4");
    // The `playVideo` key carries two meanings: in RTS it holds the address to download, while in
    // userWinner below it is a "1" that starts the stored file.
    world.serverSends("RTS", Json{{"rt", 5}, {"playVideo", "http://v/game.mp4"}});
    world.advance(0.1);
    ASSERT_TRUE(fs::exists(videoPath()));

    world.serverSends("userWinner", Json{{"winners", Json::array({0})},
                                          {"pi", Json::array({Json{{"si", 0}, {"w", 1}, {"chips", 10}}})},
                                          {"playVideo", "1"}});
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->videoPath, videoPath());
    // The view is a sibling of the table UI, not its child.
    EXPECT_EQ(view()->node()->parent(), world.ui().node()->parent());
    // The player is tested for null first because the view can exist before it has one. More than
    // five frames shows that playback is running, not just a first picture.
    ASSERT_TRUE(runUntil([&] { return view()->videoPlayer && view()->videoPlayer->framesShown() > 5; }));
    EXPECT_EQ(view()->image->sprite(), view()->videoPlayer->picture());
    EXPECT_GT(world.audio().stream(1).peak, 0.05f);  // its sound reaches the engine's audio
    EXPECT_NE(WinUI::Inst->countDownTxt->text().find("starting in"), std::string::npos);

    ASSERT_TRUE(world.click("StreamVideo/closeBtn"));
    EXPECT_FALSE(fs::exists(videoPath()));
    // The file goes at the click, but the view stays a little longer: it is still there after 0.4
    // s and gone by 0.6 s.
    world.advance(0.4);
    EXPECT_NE(view(), nullptr);
    world.advance(0.2);
    EXPECT_EQ(view(), nullptr);
}

TEST_F(TableMediaTest, NoFileMeansNoViewAndATruncatedFileNeverSticks) {
    world.ui().playVideo();
    world.advance(0.1);
    EXPECT_TRUE(world.logContains("Something went wrong while buffer video"));
    EXPECT_EQ(view(), nullptr);

    // A third of the clip with a good status and type still passes the download's checks, so the
    // damage only shows when it is played.
    answers["http://v/cut.mp4"] = answer(200, clip.substr(0, clip.size() / 3), "video/mp4");
    download("http://v/cut.mp4");
    ASSERT_TRUE(fs::exists(videoPath()));
    world.ui().playVideo();
    ASSERT_NE(view(), nullptr);
    // What is left of it either fails (the view closes itself) or plays to where it was cut.
    ASSERT_TRUE(runUntil([&] {
        // The null test must come first: the view may have closed itself during the frame, and the
        // right-hand side would then dereference nothing.
        return view() == nullptr || (view()->videoPlayer && view()->videoPlayer->state() == engine::VideoPlayer::State::Ended);
    }));
    // Both outcomes are accepted, since it depends on the decoder how much of a cut file plays.
    // Either way the view and the file must be gone at the end, so the next game does not meet the
    // same broken video.
    if (view()) {
        ASSERT_TRUE(world.click("StreamVideo/closeBtn"));
        world.advance(0.6);
    } else {
        EXPECT_TRUE(world.logContains("table video cannot play"));
    }
    EXPECT_EQ(view(), nullptr);
    EXPECT_FALSE(fs::exists(videoPath()));
}

TEST_F(TableMediaTest, ASecondDownloadWhileOnePlaysIsKeptForTheNextGame) {
    answers["http://v/one.mp4"] = answer(200, clip, "video/mp4");
    // The other clip is made 320 wide, while the first is 160, so the width reveals which of the
    // two is playing.
    ASSERT_TRUE(testmedia::makeVideo(data / "other.mp4", 1.0, 320, 240));
    const std::string other = engine::readFile(data / "other.mp4").value_or("");
    answers["http://v/two.mp4"] = answer(200, other, "video/mp4");
    download("http://v/one.mp4");
    world.ui().playVideo();
    ASSERT_TRUE(runUntil([&] { return view()->videoPlayer && view()->videoPlayer->framesShown() > 2; }));
    download("http://v/two.mp4");
    ASSERT_TRUE(runUntil([&] { return view()->videoPlayer->state() == engine::VideoPlayer::State::Ended; }));
    EXPECT_EQ(view()->videoPlayer->width(), 160);  // still the first video, played whole
    // Closing removes the file that was played, as the close test above shows, but here a newer
    // download has taken its path and must survive.
    view()->onClose();
    EXPECT_EQ(engine::readFile(videoPath()).value_or(""), other);
}

TEST_F(TableMediaTest, VoiceClipsPlayFromTheRecordedCandidates) {
    // Kind 2 has clips 3 and 7 on disk; clip 5's file is missing; kind 1 has none.
    ASSERT_TRUE(testmedia::makeTone(data / "trackRecord_2_3abc.wav"));
    ASSERT_TRUE(testmedia::makeTone(data / "trackRecord_2_7xyz.wav"));
    // A clip's file name is the preference key, then its value, then ".wav": key trackRecord_2_3
    // with value "abc" names trackRecord_2_3abc.wav. The entry for 5 has a value but no file, so
    // it must not become a candidate.
    world.prefs().setString("trackRecord_2_3", "abc");
    world.prefs().setString("trackRecord_2_5", "gone");
    world.prefs().setString("trackRecord_2_7", "xyz");
    int pick = 0;
    // Replaces chance with the row's choice: `pick` is captured by reference, so 0 gives the
    // lowest value and 1 the next, never above `hi`.
    world.ui().random.range = [&](int lo, int hi) { return std::min(hi, lo + pick); };
    engine::SoundSource* voice = world.ui().voiceSFX;

    // One request for a voice clip: the kind asked for, which candidate the fixed random picks,
    // whether sound is on, and what should be heard.
    struct Case {
        int kind;
        int pick;
        bool sound;
        std::string plays;  // the file name, "" for nothing
    } cases[] = {{2, 0, true, "trackRecord_2_3abc.wav"},
                 {2, 1, true, "trackRecord_2_7xyz.wav"},
                 {2, 1, false, ""},
                 {1, 0, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.pick);
        pick = c.pick;
        world.gs().isSound = c.sound;
        // The same source serves all rows and its count keeps growing, so each row compares with
        // the count just before it.
        const int before = voice->playCount();
        world.ui().hooks.playVoiceSFX(c.kind);
        world.advance(0.1);
        // The candidates are collected even when sound is off: the third row plays nothing but
        // still expects both files in the list.
        if (c.kind == 2) {
            EXPECT_EQ(world.ui().trackList,
                      (std::vector<std::string>{"file://" + (data / "trackRecord_2_3abc.wav").string(),
                                                "file://" + (data / "trackRecord_2_7xyz.wav").string()}));
        } else {
            // The row before this one left two entries, so an empty list proves that it is rebuilt
            // on each request.
            EXPECT_TRUE(world.ui().trackList.empty());
        }
        if (c.plays.empty()) {
            EXPECT_EQ(voice->playCount(), before);
        } else {
            EXPECT_EQ(voice->playCount(), before + 1);
            EXPECT_EQ(voice->clip().name, "file://" + (data / c.plays).string());
            EXPECT_EQ(world.audio().plays.back().clip.name, voice->clip().name);
        }
    }
}

TEST_F(TableMediaTest, TheCelebrationsPiecesMoveSoundAndCollide) {
    // These values fit 1 - distance / 200 with a floor of 0.8: 20 gives 0.9, 40 gives 0.8, and 95
    // stays at 0.8.
    EXPECT_FLOAT_EQ(fishEyeView::scaleFor(0), 1.0f);
    EXPECT_FLOAT_EQ(fishEyeView::scaleFor(20), 0.9f);
    EXPECT_FLOAT_EQ(fishEyeView::scaleFor(40), 0.8f);
    EXPECT_FLOAT_EQ(fishEyeView::scaleFor(95), 0.8f);
    // Without the rounding the result would be 0.90002, further from 0.9 than EXPECT_FLOAT_EQ
    // allows.
    EXPECT_FLOAT_EQ(fishEyeView::scaleFor(19.996f), 0.9f);  // the distance is rounded to 1/100 first

    engine::Node* top = world.root()->createChild("Decor");
    engine::Node* centre = top->createChild("Centre");
    engine::Node* eye = top->createChild("Eye");
    eye->setLocalPosition({12, 16, 0});  // 20 from the centre
    eye->addComponent<fishEyeView>()->center = centre;
    auto* spin = top->createChild("Spin")->addComponent<CustomizeRotate>();
    spin->node()->setLocalEulerAngles({0, 10, 0});
    world.advance(0.5);
    EXPECT_NEAR(eye->localScale().x, 0.9f, 1e-5);
    EXPECT_NEAR(eye->localScale().z, 0.9f, 1e-5);
    // The tolerance of 2 degrees equals 0.02 s of turning, which leaves room for the size of a
    // frame.
    EXPECT_NEAR(spin->node()->localEulerAngles().y, 10 + 50, 2);  // 100 degrees a second from where it was
    EXPECT_FLOAT_EQ(spin->node()->localEulerAngles().x, 0);

    // The floor removes each piece that reaches it, once, and leaves what does not touch it.
    engine::Node* floor = top->createChild("Floor");
    floor->setSize({400, 20});
    floor->addComponent<engine::Body2D>();
    floor->addComponent<DestroyPanSplit>();
    engine::Node* falling = top->createChild("Falling");
    falling->setSize({10, 10});
    falling->setLocalPosition({0, 100, 0});
    falling->addComponent<engine::Body2D>();
    engine::Node* beside = top->createChild("Beside");
    beside->setSize({10, 10});
    // Measured about the centres, the floor reaches 200 to each side and this piece starts at 295,
    // so they share a height but never touch.
    beside->setLocalPosition({300, 0, 0});
    beside->addComponent<engine::Body2D>();
    world.frames(2);
    EXPECT_NE(world.find("Decor/Falling"), nullptr);
    // At height 12 the piece spans 7 to 17 and overlaps the floor's top edge at 10; at 100 it was
    // well clear.
    falling->setLocalPosition({0, 12, 0});
    world.frames(2);
    EXPECT_EQ(world.find("Decor/Falling"), nullptr);
    EXPECT_NE(world.find("Decor/Beside"), nullptr);

    // The celebration's sounds: 1.25 s after it starts, then every 2.5 s, a clip of its set.
    world.ui().GenerateBlastShower();
    auto* blast = world.findComponent<BlastAudio>("goldenBlastShower");
    ASSERT_NE(blast, nullptr);
    const size_t before = world.audio().plays.size();
    // Counts only blast clips added since `before`, because the audio record also holds the
    // table's other sounds.
    auto blastPlays = [&] {
        int n = 0;
        for (size_t i = before; i < world.audio().plays.size(); ++i)
            n += world.audio().plays[i].clip.name.starts_with("sfx/blast");
        return n;
    };
    world.frame();
    EXPECT_NE(world.find("goldenBlastShower/Confetti0"), nullptr);
    // One frame has already run, so it is taken off to land at 1.2 s, just before the first sound
    // at 1.25 s. The next steps reach 1.3 s and 3.8 s, each 0.05 s past a sound.
    world.advance(1.2 - world.frameSeconds());
    EXPECT_EQ(blastPlays(), 0);
    world.advance(0.1);
    EXPECT_EQ(blastPlays(), 1);
    world.advance(2.5);
    EXPECT_EQ(blastPlays(), 2);
    // Its confetti has fallen onto its floor and is gone.
    EXPECT_EQ(world.find("goldenBlastShower/Confetti0"), nullptr);
    EXPECT_NE(world.find("goldenBlastShower/Floor"), nullptr);
}

}  // namespace
