// Folders, safe names and the phone bridges.

#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/os/PhoneBridge.h"

using namespace engine;
namespace fs = std::filesystem;

// Checks which relative names may be joined to a base folder, how the app's folders are made and
// removed, and what the desktop and recording phone bridges keep. The tests that touch the disk
// create a temporary Folders, work below its persistentDataPath and finish with removeAll. The
// desktop bridge gets such a folder to keep its device id in, while the recording one needs none
// and holds requests and toasts in memory for the test to read.
TEST(Files, SafeJoinRefusesNamesThatLeaveTheFolder) {
    const fs::path base = "/data/app";
    struct Case {
        const char* name;
        const char* expected;  // nullptr: refused
    };
    // "./a" loses its dot and becomes /data/app/a. "" and "." are refused because they name the
    // base itself, and "clips/../a" is refused even though it would end inside the base.
    const Case cases[] = {
        {"prefs.sqlite", "/data/app/prefs.sqlite"},
        {"clips/trackRecord_1.wav", "/data/app/clips/trackRecord_1.wav"},
        {"./a", "/data/app/a"},
        {"", nullptr},
        {"..", nullptr},
        {"../etc/passwd", nullptr},
        {"clips/../../x", nullptr},
        {"clips/../a", nullptr},  // names are names, not routes
        {"/etc/passwd", nullptr},
        {".", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto joined = safeJoin(base, c.name);
        if (c.expected) {
            ASSERT_TRUE(joined.has_value());
            EXPECT_EQ(joined->string(), c.expected);
        } else {
            // The message is built only when the check fails, which is when joined holds a path,
            // so an empty optional is not dereferenced here.
            EXPECT_FALSE(joined.has_value()) << joined->string();
        }
    }
}

TEST(Files, TemporaryFoldersAreFreshAndRemoved) {
    Folders a = Folders::temporary("t"), b = Folders::temporary("t");
    EXPECT_NE(a.persistentDataPath(), b.persistentDataPath());
    EXPECT_TRUE(fs::is_directory(a.persistentDataPath()));
    EXPECT_TRUE(fs::is_directory(a.temporaryCachePath()));
    ASSERT_TRUE(writeFileAtomic(a.persistentDataPath() / "x.txt", "hello"));
    EXPECT_EQ(readFile(a.persistentDataPath() / "x.txt").value_or(""), "hello");
    // Taken before removal. Checking the parent shows that removeAll takes away more than the data
    // folder itself.
    const fs::path root = a.persistentDataPath().parent_path();
    a.removeAll();
    b.removeAll();
    EXPECT_FALSE(fs::exists(root));
}

TEST(Files, DesktopFoldersFollowXdg) {
    Folders tmp = Folders::temporary("xdg");
    const fs::path base = tmp.persistentDataPath();
    // These variables belong to the whole process, so they are set just around the desktop() call
    // that reads them and unset before the checks.
    setenv("XDG_DATA_HOME", (base / "share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
    Folders d = Folders::desktop("cardgame");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(d.persistentDataPath(), base / "share" / "cardgame");
    EXPECT_EQ(d.temporaryCachePath(), base / "cache" / "cardgame");
    EXPECT_TRUE(fs::is_directory(d.persistentDataPath()));
    tmp.removeAll();
}

TEST(PhoneBridge, DesktopDeviceIdIsKeptAcrossRuns) {
    Folders tmp = Folders::temporary("phone");
    std::string first;
    {
        // The inner scope ends this bridge before the second is built on the same folder, as a
        // restart of the program would.
        DesktopPhoneBridge phone(tmp.persistentDataPath().string(), "Cardgame", "1.2.3");
        first = phone.deviceId();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(phone.deviceId(), first);
        EXPECT_EQ(phone.appVersion(), "1.2.3");
        EXPECT_TRUE(phone.hasPermission("android.permission.CAMERA"));
        phone.setClipboard("ABC123");
        EXPECT_EQ(phone.clipboard(), "ABC123");
        std::vector<std::string> opened;
        // Replacing the opener collects the addresses instead of launching them. The https and
        // mailto ones reach it, while the file one and "--help", which has no scheme, are dropped.
        phone.opener = [&](const std::string& u) { opened.push_back(u); };
        phone.openUrl("https://example.org/game");
        phone.openUrl("mailto:support@example.org");
        phone.openUrl("file:///etc/passwd");
        phone.openUrl("--help");
        EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/game", "mailto:support@example.org"}));
    }
    DesktopPhoneBridge again(tmp.persistentDataPath().string(), "Cardgame", "1.2.3");
    EXPECT_EQ(again.deviceId(), first);
    tmp.removeAll();
}

TEST(PhoneBridge, RecordingBridgeGrantsOnRequestUnlessTold) {
    RecordingPhoneBridge phone;
    EXPECT_FALSE(phone.hasPermission("android.permission.RECORD_AUDIO"));
    phone.grantOnRequest = false;
    phone.requestPermission("android.permission.RECORD_AUDIO");
    EXPECT_FALSE(phone.hasPermission("android.permission.RECORD_AUDIO"));
    phone.grantOnRequest = true;
    phone.requestPermission("android.permission.RECORD_AUDIO");
    EXPECT_TRUE(phone.hasPermission("android.permission.RECORD_AUDIO"));
    // Both requests are recorded, including the one made while granting was off.
    EXPECT_EQ(phone.requested.size(), 2u);
    phone.showToast("Invalid card!", 0);
    ASSERT_EQ(phone.toasts.size(), 1u);
    EXPECT_EQ(phone.toasts[0].text, "Invalid card!");
}
