// The picture picker on the desktop: a frame of the engine's camera saved as a PNG, and the file
// chooser's zenity fallback (a stand-in zenity on PATH, no session bus so no portal is asked).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "engine/io/Files.h"
#include "engine/io/PictureDecode.h"
#include "profile/PicturePicker.h"
#include "support/TestWorld.h"

namespace {
// Sets an environment variable for the test's life.
struct EnvVar {
    std::string name, old;
    bool had;
    EnvVar(const char* n, const char* value) : name(n), had(std::getenv(n) != nullptr) {
        if (had) old = std::getenv(n);
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~EnvVar() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

std::string pickAndWait(TestWorld& world, PicturePicker& picker, const std::string& source, bool* answered) {
    std::string got;
    *answered = false;
    picker.pick(source, [&](const std::string& path) {
        got = path;
        *answered = true;
    });
    for (int i = 0; i < 600 && !*answered; ++i) {
        world.frame();
        if (!*answered) usleep(5000);
    }
    return got;
}
}  // namespace

TEST(PicturePicker, TheCameraAnswersWithAPngOfOneFrame) {
    TestWorld world;
    world.cameras().setDevices({{"front", true}});
    PicturePicker picker(world.engine());
    bool answered = false;
    const std::string path = pickAndWait(world, picker, "camera", &answered);
    ASSERT_TRUE(answered);
    ASSERT_FALSE(path.empty());
    auto bytes = engine::readFile(path);
    ASSERT_TRUE(bytes);
    const auto picture = engine::decodePicture(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    EXPECT_TRUE(picture.ok()) << picture.error;
    EXPECT_EQ(world.cameras().opened(), std::vector<std::string>{"front"});

    // No camera: an empty answer.
    world.cameras().setDevices({});
    EXPECT_EQ(pickAndWait(world, picker, "camera", &answered), "");
    EXPECT_TRUE(answered);
}

TEST(PicturePicker, WithoutAPortalZenityChoosesAndCancelling) {
    TestWorld world;
    const auto bin = world.folders().temporaryCachePath() / "bin";
    std::filesystem::create_directories(bin);
    const auto script = bin / "zenity";
    const auto chosen = world.folders().temporaryCachePath() / "chosen file.png";
    {
        std::ofstream out(script);
        // Prints the chosen file, or exits 1 like a cancelled chooser when asked to.
        out << "#!/bin/sh\n[ -f \"" << (bin / "cancel").string() << "\" ] && exit 1\n"
            << "echo \"$*\" > \"" << (bin / "args").string() << "\"\n"
            << "echo '" << chosen.string() << "'\n";
    }
    chmod(script.c_str(), 0755);
    EnvVar path("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str());
    EnvVar bus("DBUS_SESSION_BUS_ADDRESS", nullptr);

    PicturePicker picker(world.engine());
    bool answered = false;
    EXPECT_EQ(pickAndWait(world, picker, "gallery", &answered), chosen.string());
    EXPECT_TRUE(answered);
    auto args = engine::readFile(bin / "args");
    ASSERT_TRUE(args);
    EXPECT_NE(args->find("--file-selection --title Select Profile Image"), std::string::npos) << *args;

    std::ofstream(bin / "cancel") << "";
    EXPECT_EQ(pickAndWait(world, picker, "gallery", &answered), "");
    EXPECT_TRUE(answered);

    // A fixed file (--pick-file) answers without any chooser.
    picker.setFixedFile("/tmp/fixed.png");
    EXPECT_EQ(pickAndWait(world, picker, "gallery", &answered), "/tmp/fixed.png");
}
