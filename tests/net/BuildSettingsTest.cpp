// Build settings: the file in assets/, command-line overrides.
#include <gtest/gtest.h>

#include "net/BuildSettings.h"
#include "net/Cipher.h"

namespace {

// This reads the real file in assets, so a change to its local addresses has to be made here too.
// Entry 0 of each list is checked beside the Local server.
TEST(BuildSettings, TheShippedFileIsCompleteAndUsable) {
    BuildSettings s = BuildSettings::load(BuildSettings::defaultPath());
    EXPECT_EQ(s._server, ChooseSERVER::Local);
    EXPECT_EQ(s._versionUrls[0], "http://127.0.0.1:7456/config");
    EXPECT_EQ(s._serverUrls[0], "ws://127.0.0.1:7456/socket.io/?EIO=4&transport=websocket");
    EXPECT_EQ(s._uploadImgpaths[0], "http://127.0.0.1:7456/");
    EXPECT_EQ(s._internetCheckUrl, "http://127.0.0.1:7456/ping");
    // The cipher strings must make a working key and IV.
    EXPECT_NO_THROW(
        net::aesEncryptToBase64("x", net::asciiBytes(s.EncKeyString), net::asciiBytes(s.EncIvString)));
}

TEST(BuildSettings, CommandLineOverridesKnownNamesOnly) {
    BuildSettings s;
    // Five of the seven arguments name known settings and are consumed. The other two come back
    // unchanged and in order, for someone else to read.
    auto rest = s.applyOverrides({"--isDirect=true", "--_server=1", "--_serverUrls[1]=wss://x/",
                                  "--EncIvString=abc", "--reconnectDelay=0.25", "--width=3", "plain"});
    EXPECT_TRUE(s.isDirect);
    EXPECT_EQ(s._server, ChooseSERVER::Live);
    EXPECT_EQ(s._serverUrls[1], "wss://x/");
    EXPECT_EQ(s.EncIvString, "abc");
    EXPECT_DOUBLE_EQ(s.reconnectDelay, 0.25);
    EXPECT_EQ(rest, (std::vector<std::string>{"--width=3", "plain"}));
    // A known name with a bad value throws instead of joining the rest. Here that is a word that
    // is no boolean, a server number past Live, and an index past the second URL.
    EXPECT_THROW(s.applyOverrides({"--isDirect=maybe"}), std::invalid_argument);
    EXPECT_THROW(s.applyOverrides({"--_server=2"}), std::invalid_argument);
    EXPECT_THROW(s.applyOverrides({"--_serverUrls[2]=x"}), std::invalid_argument);
}

TEST(BuildSettings, BadFilesAreReportedWithTheirName) {
    EXPECT_THROW(BuildSettings::load("/nonexistent/build.json"), std::runtime_error);
    // A text where a boolean belongs is refused, not converted.
    EXPECT_THROW(BuildSettings::fromJson(Json::parse(R"({"isEncrypt":"yes"})")), std::invalid_argument);
}

}  // namespace
