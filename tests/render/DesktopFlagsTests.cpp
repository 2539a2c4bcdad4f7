// The desktop program's command line.
#include <gtest/gtest.h>

#include "app/DesktopFlags.h"

TEST(DesktopFlags, ReadsEveryFlag) {
    // Here --direct is followed by another flag, so it must stand alone and leave --settings to be
    // read as a flag of its own.
    auto r =
        parseDesktopFlags({"--config-url", "http://127.0.0.1:7456/config", "--direct", "--settings", "b.json",
                           "--data-dir", "/tmp/d", "--headless", "--automation", "a.json", "--screenshot",
                           "s.png", "--scene", "deal", "--lang", "pa", "--size", "2340x1080"});
    // Stops the test on a refusal, since the next line dereferences the result.
    ASSERT_TRUE(r.flags) << r.error;
    const DesktopFlags& f = *r.flags;
    EXPECT_EQ(f.configUrl, "http://127.0.0.1:7456/config");
    EXPECT_TRUE(f.direct);
    EXPECT_EQ(f.settingsFile, "b.json");
    EXPECT_EQ(f.dataDir, "/tmp/d");
    EXPECT_TRUE(f.headless);
    EXPECT_EQ(f.automation, "a.json");
    EXPECT_EQ(f.screenshot, "s.png");
    EXPECT_EQ(f.scene, "deal");
    EXPECT_EQ(f.lang, "pa");
    EXPECT_EQ(f.width, 2340);
    EXPECT_EQ(f.height, 1080);
    // The same flag may also carry an address: a following word that is not a flag becomes
    // directUrl, and --headless after it is still read.
    auto direct = parseDesktopFlags(
        {"--direct", "ws://127.0.0.1:7456/socket.io/?EIO=4&transport=websocket", "--headless"});
    ASSERT_TRUE(direct.flags) << direct.error;
    EXPECT_TRUE(direct.flags->direct);
    EXPECT_EQ(direct.flags->directUrl, "ws://127.0.0.1:7456/socket.io/?EIO=4&transport=websocket");
    EXPECT_TRUE(direct.flags->headless);
    // An empty command line is valid and yields English, a width of 1280 and a visible window.
    auto defaults = parseDesktopFlags({});
    ASSERT_TRUE(defaults.flags);
    EXPECT_EQ(defaults.flags->lang, "en");
    EXPECT_EQ(defaults.flags->width, 1280);
    EXPECT_FALSE(defaults.flags->headless);
}

TEST(DesktopFlags, RefusesWhatItCannotUse) {
    // One broken command line per rule. The last is refused because --screenshot needs --scene
    // beside it, as in the full example above.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--config-url"},              // no value
        {"--data-dir", "--headless"},  // a flag is not a value
        {"--size", "1280"},            // no height
        {"--size", "0x720"},           // nothing to draw
        {"--size", "12a0x720"},        // not a number
        {"--lang", "fr"},              // no such language document
        {"--screenshot", "x.png"},     // which scene?
    };
    for (const auto& args : bad) {
        auto r = parseDesktopFlags(args);
        // A refusal gives no flags at all, not a half-filled set, and must always come with an
        // error text.
        EXPECT_FALSE(r.flags) << args[0];
        EXPECT_FALSE(r.error.empty());
    }
}
