// The preferences store: values, durability on save, corruption and kills mid-write.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Preferences.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// (Built with += rather than "k" + ...: GCC 12 warns falsely about the latter.)
std::string numbered(const char* prefix, long n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override { folders = Folders::temporary("prefs"); }
    void TearDown() override { folders.removeAll(); }
    fs::path file() const { return folders.persistentDataPath() / "preferences.sqlite"; }
    Folders folders;
};

}  // namespace

TEST_F(PreferencesTest, TypedValuesDefaultsAndDeletion) {
    auto p = SqlitePreferences::open(file());
    EXPECT_FALSE(p->hasKey("sound"));
    EXPECT_EQ(p->getInt("sound", 1), 1);
    // Stores 0 and reads it back with a default of 1, so that a stored zero taken for a missing
    // key would show.
    p->setInt("sound", 0);
    p->setFloat("volume", 0.25);
    p->setString("_un", "Guest 1");
    EXPECT_EQ(p->getInt("sound", 1), 0);  // visible before any save
    EXPECT_FLOAT_EQ(p->getFloat("volume"), 0.25f);
    EXPECT_EQ(p->getString("_un"), "Guest 1");
    // Another type under the same key reads as the default.
    EXPECT_EQ(p->getString("sound", "none"), "none");
    EXPECT_EQ(p->getInt("_un", -1), -1);
    p->deleteKey("volume");
    EXPECT_FALSE(p->hasKey("volume"));
    ASSERT_TRUE(p->save());

    // The first store is still open, but this one starts from the file, so it sees what save()
    // wrote and nothing held only in memory.
    auto again = SqlitePreferences::open(file());
    EXPECT_EQ(again->getInt("sound", 1), 0);
    EXPECT_EQ(again->getString("_un"), "Guest 1");
    EXPECT_FALSE(again->hasKey("volume"));
}

TEST_F(PreferencesTest, UnsavedWritesDoNotReachTheDisk) {
    {
        auto p = SqlitePreferences::open(file());
        p->setInt("showCount", 3);
        ASSERT_TRUE(p->save());
        p->setInt("showCount", 4);
        p->setString("gid", "x");
    }
    auto p = SqlitePreferences::open(file());
    EXPECT_EQ(p->getInt("showCount"), 3);
    EXPECT_FALSE(p->hasKey("gid"));
}

TEST_F(PreferencesTest, DeleteAllIsSavedAsOneChange) {
    {
        auto p = SqlitePreferences::open(file());
        p->setInt("a", 1);
        p->setInt("b", 2);
        ASSERT_TRUE(p->save());
        p->deleteAll();
        // Set after deleteAll() and before the save, so the order has to be kept: clearing the
        // store must not take c with it.
        p->setInt("c", 3);
        ASSERT_TRUE(p->save());
    }
    auto p = SqlitePreferences::open(file());
    EXPECT_FALSE(p->hasKey("a"));
    EXPECT_FALSE(p->hasKey("b"));
    EXPECT_EQ(p->getInt("c"), 3);
}

TEST_F(PreferencesTest, UnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    };
    const std::vector<Case> cases = {
        {"garbage",
         [](const fs::path& f) { std::ofstream(f) << "this is not a database at all, not at all"; }},
        {"damaged pages",
         [](const fs::path& f) {
             {
                 auto p = SqlitePreferences::open(f);
                 // 500 values of 200 characters make 100000 bytes of text, so the 8000 bytes of
                 // junk below land well inside the file and not past its end.
                 for (int i = 0; i < 500; ++i) p->setString(numbered("key", i), std::string(200, 'x'));
                 p->save();
             }
             // Opening for input and output together keeps the file's content; output alone would
             // cut it to nothing. The store is closed by then, at the end of the inner block.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(100);  // past the file header: the schema and data pages
             std::string junk(8000, '\xA5');
             io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folders.persistentDataPath());
        fs::create_directories(folders.persistentDataPath());
        c.spoil(file());
        std::vector<std::string> lines;
        auto old = log().setSink([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
        auto p = SqlitePreferences::open(file());
        // The old sink goes back before the first ASSERT, since one that fails leaves the function
        // and the log would keep a sink that writes to a dead vector.
        log().setSink(old);
        ASSERT_TRUE(p->setAside().has_value());
        EXPECT_TRUE(fs::exists(*p->setAside()));
        EXPECT_TRUE(p->values().empty());
        bool logged = false;
        for (auto& l : lines) logged = logged || l.find("set aside") != std::string::npos;
        EXPECT_TRUE(logged);
        // The new store works.
        p->setInt("sound", 1);
        ASSERT_TRUE(p->save());
        p.reset();
        EXPECT_EQ(SqlitePreferences::open(file())->getInt("sound"), 1);
    }
}

TEST_F(PreferencesTest, AFileThatCannotBeOpenedIsLeftAloneAndSavesFail) {
    fs::create_directories(file() / "in-the-way");  // a folder where the file should be
    std::vector<std::string> lines;
    auto old = log().setSink([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
    auto p = SqlitePreferences::open(file());
    p->setInt("sound", 1);
    EXPECT_EQ(p->getInt("sound"), 1);  // still usable for this run
    EXPECT_FALSE(p->save());
    log().setSink(old);
    // Unlike the unreadable file above, what lies in the way is neither moved nor replaced.
    EXPECT_FALSE(p->setAside().has_value());
    EXPECT_TRUE(fs::is_directory(file() / "in-the-way"));
    EXPECT_GE(lines.size(), 2u);
}

TEST_F(PreferencesTest, MemoryStoreStartsWithGivenValues) {
    MemoryPreferences p({{"showCount", 5LL}});
    EXPECT_EQ(p.getInt("showCount"), 5);
    p.setInt("showCount", 6);
    EXPECT_TRUE(p.save());
    EXPECT_EQ(p.saveCount(), 1);
}

// A child process saves a counter (and keys that must agree with it) in a loop and reports every
// completed save through a pipe; it is killed with SIGKILL at a random moment. The store must
// open with the last reported save, or the one after it (saved but not yet reported).
TEST_F(PreferencesTest, SurvivesBeingKilledInTheMiddleOfWrites) {
    // The fixed seed gives the same waits in each run; where in a write the kill falls still
    // depends on the scheduler.
    std::mt19937 rng(20241223);
    long lastSeen = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            log().setSink([](LogLevel, std::string_view) {});
            auto p = SqlitePreferences::open(file());
            long n = p->getInt64("counter");
            for (;;) {
                ++n;
                p->setInt("counter", n);
                // Everything saved is derived from n, so a save that reached the disk only in part
                // would show as values that disagree with the counter.
                p->setFloat("half", static_cast<double>(n) / 2);
                for (int k = 0; k < 20; ++k) p->setString(numbered("k", k), std::to_string(n));
                if (n % 7 == 0) p->deleteKey("k3");
                if (!p->save()) _exit(3);
                // Reported only after the save is complete, so the pipe is never ahead of the
                // store. _exit leaves the child without running the test program's exit handlers.
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
            }
        }
        // Without this the parent would hold the pipe's writing end itself, and the reading loop
        // below would wait for ever instead of reaching the end.
        close(fds[1]);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(2, 40)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Exit codes 3 and 4 are the child's own failures in saving and in reporting; only death
        // by a signal counts as a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        // A child killed before its first report leaves the pipe empty, so the count starts from
        // what the round before had stored. Reports written before the kill stay in the pipe and
        // are read to the last.
        long reported = lastSeen, n = 0;
        while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
        close(fds[0]);

        auto p = SqlitePreferences::open(file());
        ASSERT_FALSE(p->setAside().has_value()) << "round " << round;
        const long stored = p->getInt64("counter");
        // Killed between save() and write() after reporting 41, the child leaves 42 stored. 40
        // would be a lost save, and 43 is ruled out, as each save is reported before the next
        // begins.
        EXPECT_TRUE(stored == reported || stored == reported + 1)
            << "round " << round << ": stored " << stored << ", last reported " << reported;
        EXPECT_FLOAT_EQ(p->getFloat("half"), static_cast<float>(stored) / 2);
        for (int k = 0; k < 20; ++k) {
            if (stored == 0) {  // killed before its first save
                EXPECT_FALSE(p->hasKey(numbered("k", k)));
                continue;
            }
            if (k == 3 && stored % 7 == 0) {
                EXPECT_FALSE(p->hasKey("k3"));
                continue;
            }
            EXPECT_EQ(p->getString(numbered("k", k)), std::to_string(stored)) << "key k" << k;
        }
        // The stored value and not the reported one: the next child reads the counter from the
        // store and goes on from there.
        lastSeen = stored;
    }
    EXPECT_GT(lastSeen, 10);  // the writer got real work done between kills
}
