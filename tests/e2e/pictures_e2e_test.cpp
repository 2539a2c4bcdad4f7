// Pictures against the local server: a guest buys an avatar and a second player's client shows
// it; the guest uploads a picture from a file, his seat at the next table shows it, downloaded
// from the picture server, and so does the other player's client.
//
// Decision: one client at a time in this process (the Inst statics are process-wide), so the two
// players take turns: each signs in again with his own device id, as a phone would.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/GS.h"
#include "lobby/DashboardUI.h"
#include "lobby_E2E.h"
#include "profile/AvatarUI.h"
#include "profile/PicturePicker.h"
#include "profile/ProfileUI.h"
#include "support/TestPictures.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

namespace {

const std::map<std::string, std::string> kTimers{{"ROBOT_WAIT", "0.5"}, {"ROUND_TIMER", "60"}, {"TURN_TIME", "5"}};

bool signIn(E2EClient& c) {
    if (!c.pumpUntil([&] { return c.gs().currentState == UIState::Login; }, 20)) return false;
    if (!c.pumpUntil([&] { return static_cast<bool>(c.world().click("LoginUI/GuestBtn")); }, 10)) return false;
    return c.pumpUntil([&] { return c.gs().currentState == UIState::Dashboard; }, 20);
}

// The profile of a player, opened on the dashboard as the server answers "userProfile".
ProfileUI* openProfileOf(E2EClient& c, const std::string& playerId) {
    c.gs().SocketHandler_OnSocketEmit("userProfile", Json{{"userId", playerId}});
    c.pumpUntil([] { return ProfileUI::Inst && ProfileUI::Inst->profileImg->isLoaded; }, 10);
    return ProfileUI::Inst;
}

}  // namespace

TEST(PicturesEndToEnd, AnAvatarAndAnUploadedPictureReachTheOtherPlayer) {
    if (auto missing = DevServer::unavailableReason(); !missing.empty()) GTEST_SKIP() << missing;
    DevServer server(kTimers);
    ASSERT_TRUE(server.started()) << server.log();
    std::string guestId;
    std::string bought;  // the avatar's number, as the picture's text

    {  // The guest buys an avatar on his profile's avatar screen.
        E2EClient a(server.address(), "e2e-pictures-guest");
        ASSERT_TRUE(signIn(a)) << server.log();
        guestId = a.gs()._myDetail._id;
        const double chips = a.gs()._myDetail.chips;
        // A new account is given one avatar at random, which it owns: buy one it does not own.
        const auto& given = a.gs().PurchasedAvatarList;
        int index = 0;
        while (std::find(given.begin(), given.end(), index) != given.end()) ++index;
        ASSERT_LT(static_cast<std::size_t>(index), a.gs().AvatarVoList.size());
        bought = std::to_string(index);
        const double price = a.gs().AvatarVoList[static_cast<std::size_t>(index)].price;
        ASSERT_GT(price, 0);
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/profileBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return ProfileUI::Inst != nullptr; }, 10)) << server.log();
        a.pump(0.7);
        ASSERT_TRUE(clickWhenReachable(a, "ProfileUI/popUp/avatarBtn"));
        a.pump(0.7);
        ASSERT_TRUE(clickWhenReachable(a, "ProfileUI/AvatarUI/container/AvatarRend" + bought + "/buyBtn"));
        // A wrong balance says which side went astray.
        ASSERT_TRUE(a.pumpUntil([&] { return a.gs()._myDetail.chips == chips - price; }, 30))
            << "chips " << a.gs()._myDetail.chips << " (expected " << chips - price << "), picture "
            << a.gs()._myDetail.profilePicUrl << "\nclient:\n" << clientLog(a) << "server:\n" << server.log();
        EXPECT_EQ(a.gs()._myDetail.profilePicUrl, bought);
        const auto& owned = a.gs().PurchasedAvatarList;
        EXPECT_NE(std::find(owned.begin(), owned.end(), index), owned.end());
    }
    {  // The other player's client shows it.
        E2EClient b(server.address(), "e2e-pictures-other");
        ASSERT_TRUE(signIn(b)) << server.log();
        ProfileUI* p = openProfileOf(b, guestId);
        ASSERT_TRUE(p) << server.log();
        EXPECT_EQ(p->profileImg->icon->sprite(), b.gs().AvatarVoList[std::stoul(bought)].ImgSprite);
    }
    std::string uploaded;
    {  // The guest uploads a picture from a file, then sits at a table.
        E2EClient a(server.address(), "e2e-pictures-guest");
        const auto file = a.world().folders().temporaryCachePath() / "me.jpg";
        std::ofstream(file, std::ios::binary) << testpictures::asText(testpictures::jpeg(640, 480));
        PicturePicker picker(a.world().engine());
        picker.setFixedFile(file.string());
        ProfileUI::pickPicture = [&picker](const std::string& source, std::function<void(const std::string&)> done) {
            picker.pick(source, std::move(done));
        };
        ASSERT_TRUE(signIn(a)) << server.log();
        EXPECT_EQ(a.gs()._myDetail.profilePicUrl, bought);  // the server kept the avatar
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/profileBtn"));
        ASSERT_TRUE(a.pumpUntil([] { return ProfileUI::Inst != nullptr; }, 10));
        a.pump(0.7);
        ASSERT_TRUE(clickWhenReachable(a, "ProfileUI/popUp/btnEditProfile"));
        ASSERT_TRUE(clickWhenReachable(a, "ProfileUI/profileSelectionRect/galleryBtn"));
        ASSERT_TRUE(a.pumpUntil(
            [&] {
                for (const auto& t : a.world().phone().toasts)
                    if (t.text == "Profile update successfully") return true;
                return false;
            },
            15))
            << server.log();
        uploaded = a.gs()._myDetail.profilePicUrl;
        EXPECT_EQ(uploaded.rfind("uploads/", 0), 0u) << uploaded;
        ProfileUI::pickPicture = nullptr;

        ASSERT_TRUE(clickWhenReachable(a, "ProfileUI/popUp/closeBtn"));
        a.pump(0.7);
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/PlayNowBtn"));
        ASSERT_TRUE(clickWhenReachable(a, "Dashboard/PrivateUI/privateObj/4PlayerBtn"));
        SPlayer* own = nullptr;
        ASSERT_TRUE(a.pumpUntil(
            [&] {
                if (!PlayUI::Inst || !PlayUI::Inst->isShown()) return false;
                for (SPlayer* s : PlayUI::Inst->playersData)
                    if (s->isLocalUser()) own = s;
                return own && own->profilePic->isLoaded && own->profilePic->icon->sprite()->size().x == 512;
            },
            20))
            << server.log();
        EXPECT_EQ(own->_player.profilePicUrl, uploaded);
    }
    {  // The other player sees the uploaded picture, downloaded from the picture server.
        E2EClient b(server.address(), "e2e-pictures-other");
        ASSERT_TRUE(signIn(b)) << server.log();
        ProfileUI* p = openProfileOf(b, guestId);
        ASSERT_TRUE(p) << server.log();
        ASSERT_TRUE(p->profileImg->icon->sprite());
        EXPECT_EQ(p->profileImg->icon->sprite()->size().x, 512);
        EXPECT_EQ(p->profileImg->icon->sprite()->size().y, 512);
    }
}
