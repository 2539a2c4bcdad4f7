// A first start, the preferences GS reads and writes, sounds and music, the screen and language
// switches.
#include <gtest/gtest.h>

#include "core/AlertUI.h"
#include "core/LoginUI.h"
#include "core/PreLoader.h"
#include "engine/audio/SoundSource.h"
#include "engine/scene/Label.h"
#include "support/ClientWorld.h"

namespace {

TEST(StartUp, FirstStartWithNoPreferences) {
    ClientWorld world;
    GS& gs = world.gs();
    EXPECT_TRUE(gs.isSound);
    EXPECT_TRUE(gs.isMusic);
    EXPECT_TRUE(gs.isVibrate);
    EXPECT_EQ(gs.gameLanguage, GameLanguage::English);
    EXPECT_EQ(gs.session, GameSession::None);
    // Only the language is written at creation.
    EXPECT_EQ(world.prefs().getInt("gameLanguage", -1), 0);
    EXPECT_FALSE(world.prefs().hasKey("session"));
    EXPECT_FALSE(world.prefs().hasKey("sound"));
    EXPECT_EQ(gs._localData.Alert.OK, "OK");
    // With no stored kind the login screen opens once connected, and nothing is sent.
    EXPECT_EQ(gs.currentState, UIState::Login);
    EXPECT_TRUE(world.requests().empty());
    EXPECT_EQ(world.find("LoginUI")->localScale().x, 1);
    EXPECT_EQ(world.find("splashUI")->localScale().x, 0);
    EXPECT_TRUE(gs.isFromSplash);
    EXPECT_EQ(gs._deviceType, "Android");
}

}  // namespace
