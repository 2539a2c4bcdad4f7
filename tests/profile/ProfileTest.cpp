// The profile and avatar screens on the whole client: the own layout on the dashboard, name
// editing, avatars bought and selected (and taken back when refused), the picture chosen from a
// file and uploaded, and the report mail link.
#include <gtest/gtest.h>

#include <fstream>

#include "core/AlertUI.h"
#include "core/UiBuild.h"
#include "engine/io/PictureDecode.h"
#include "lobby/LobbyWorld.h"
#include "profile/AvatarUI.h"
#include "profile/PicturePicker.h"
#include "profile/ProfileUI.h"
#include "support/TestPictures.h"

namespace tp = testpictures;

namespace {
// Builds the userProfile payload that opens the profile screen. The "pp" value "2" selects the
// avatar at index 2, which the dashboard test compares with AvatarVoList[2].
Json profileData(const std::string& id, const std::string& name, double chips) {
    return Json{{"_id", id}, {"userName", name}, {"chips", chips}, {"pp", "2"}, {"if", 0}, {"isRobot", false}};
}

// A signed-in guest whose own profile is already open when the test body starts. The chips go to
// both the sign-in data and the profile payload, so the two agree.
struct ProfileWorld : LobbyWorld {
    ProfileWorld(double chips = 2000) {
        signIn(loginData("asha", chips));
        gs().session = GameSession::Guest;
        // Forgets the requests made while signing in, so that later checks see only what the test
        // itself caused.
        clearRequests();
        serverSends("userProfile", profileData("u1", "asha", chips));
        // Lets the opening animation finish; some texts are written only after it.
        advance(0.7);
    }
    // Valid only while the screen is open: Inst is null once the screen has closed.
    ProfileUI& profile() { return *ProfileUI::Inst; }
    std::vector<std::string> toasts() {
        std::vector<std::string> t;
        for (const auto& x : phone().toasts) t.push_back(x.text);
        return t;
    }
    // Looks for an exact text among all toasts recorded so far, not just the latest, so it cannot
    // show that a message appeared a second time.
    bool toasted(const std::string& text) {
        for (const auto& x : phone().toasts)
            if (x.text == text) return true;
        return false;
    }
};
}  // namespace

TEST(ProfileScreen, OwnProfileOnTheDashboard) {
    ProfileWorld w;
    ASSERT_TRUE(ProfileUI::Inst);
    EXPECT_EQ(w.profile().layout, ProfileUI::Layout::Own);
    EXPECT_EQ(w.profile().txt_ProfileName->text(), "asha");
    EXPECT_EQ(w.profile().txt_ProfileChips->text(), "2K");
    // No playStatus: 0 and 0, written after the opening animation.
    EXPECT_EQ(w.profile().partner_gamesPlay_txt->text(), "0");
    EXPECT_EQ(w.profile().partner_gamesWon_txt->text(), "0");
    EXPECT_FALSE(w.profile().giftController->activeSelf());
    EXPECT_FALSE(w.profile().VideoController->activeSelf());
    EXPECT_TRUE(w.profile().btnEditProfile->activeSelf());
    EXPECT_EQ(w.profile().profileImg->icon->sprite(), w.gs().AvatarVoList[2].ImgSprite);
    EXPECT_EQ(w.text("ProfileUI/popUp/GamePlayed"), "Games Played");

    EXPECT_TRUE(w.click("ProfileUI/popUp/closeBtn"));
    // Closing is animated too, so Inst becomes null only after this time has passed.
    w.advance(0.6);
    EXPECT_EQ(ProfileUI::Inst, nullptr);
}

TEST(ProfileScreen, NameEditingSendsOnlyAChangedNameAndShowsMarkupAsTyped) {
    ProfileWorld w;
    ASSERT_TRUE(w.click("ProfileUI/popUp/editNameBtn"));
    EXPECT_TRUE(w.profile().nameField->node()->activeSelf());
    EXPECT_EQ(w.profile().nameField->text(), "asha");
    // Unchanged: back to the non-editing state without a request.
    ASSERT_TRUE(w.click("ProfileUI/popUp/saveBtn"));
    EXPECT_FALSE(w.profile().nameField->node()->activeSelf());
    // An empty list proves that saving the unchanged "asha" sent nothing.
    EXPECT_TRUE(w.requestsNamed("UMP").empty());

    ASSERT_TRUE(w.click("ProfileUI/popUp/editNameBtn"));
    const std::string marked = "<color=#ff0000>ravi";  // 19 of the 20 characters allowed
    w.profile().nameField->setText(marked);
    ASSERT_TRUE(w.click("ProfileUI/popUp/saveBtn"));
    EXPECT_EQ(w.lastPayload("UMP"), (Json{{"un", marked}}));
    EXPECT_EQ(w.gs()._myDetail.username, "asha");  // nothing changes before the answer
    // The server's answer, not the click on save, is what updates the stored name and the labels
    // on both screens.
    w.serverSends("UMP", Json{{"un", marked}});
    EXPECT_EQ(w.gs()._myDetail.username, marked);
    for (const char* path : {"ProfileUI/popUp/txt_ProfileName", "Dashboard/_userName"}) {
        auto* label = w.findComponent<engine::Label>(path);
        ASSERT_TRUE(label) << path;
        // With rich text on, the tag would be consumed as formatting and the name shown as "ravi"
        // in red. One plain span that still holds the tag shows that it was treated as ordinary
        // characters.
        EXPECT_FALSE(label->richText()) << path;
        ASSERT_EQ(label->spans().size(), 1u) << path;
        EXPECT_NE(label->spans()[0].text.find("<color=#ff0000>"), std::string::npos) << path;
    }
}

TEST(AvatarScreen, BuyingAtExactlyThePriceSelectingAnOwnedOneAndARefusalTakenBack) {
    // 400 chips is exactly the price of avatar 1, which tests the boundary: having as much as the
    // price is enough.
    ProfileWorld w(400);
    ASSERT_TRUE(w.click("ProfileUI/popUp/avatarBtn"));
    ASSERT_TRUE(AvatarUI::Inst);
    ASSERT_EQ(AvatarUI::Inst->rows.size(), 10u);
    // Row position and avatar index are the same, so rows[1] sends index 1. The pointer is used
    // again after the purchase, so the rows have to be updated in place, not rebuilt.
    AvatarRend* one = AvatarUI::Inst->rows[1];
    EXPECT_EQ(one->priceText->text(), "400");
    EXPECT_TRUE(one->coinObj->activeSelf());
    EXPECT_FALSE(one->BuyText->node()->activeSelf());

    // Not enough chips for avatar 2 (600): the alert, no request.
    ASSERT_TRUE(w.click(AvatarUI::Inst->rows[2]->node()->findChild("buyBtn")));
    EXPECT_TRUE(w.requestsNamed("buyAvatar").empty());
    EXPECT_EQ(AlertUI::Inst->Msg->text(), "You do not have enough chips to change profile!");
    AlertUI::Inst->CloseAlert();

    // Exactly the price: bought at once.
    ASSERT_TRUE(w.click(one->node()->findChild("buyBtn")));
    EXPECT_EQ(w.lastPayload("buyAvatar"), (Json{{"index", 1}, {"chips", 400}}));
    // Ownership and picture change at the click, before any answer from the server.
    EXPECT_EQ(w.gs().PurchasedAvatarList, std::vector<int32_t>{1});
    EXPECT_EQ(w.gs()._myDetail.profilePicUrl, "1");
    EXPECT_EQ(one->BuyText->text(), "SELECT");
    EXPECT_EQ(w.gs()._myDetail.chips, 400);  // the balance is the server's to change
    EXPECT_TRUE(w.toasted("You successfully changed profile picture"));
    EXPECT_EQ(AvatarUI::Inst->particleRend->emittedTotal(), 10u);
    // Confirms this purchase, so the refusal further down concerns avatar 4 alone.
    w.serverSends("buyAvatar", Json{{"index", 1}});

    // Owned: selected for nothing.
    w.clearRequests();
    ASSERT_TRUE(w.click(one->node()->findChild("buyBtn")));
    // The price sent is 0 because avatar 1 is already in PurchasedAvatarList.
    EXPECT_EQ(w.lastPayload("buyAvatar"), (Json{{"index", 1}, {"chips", 0}}));
    w.serverSends("buyAvatar", Json{{"index", 1}});

    // A refused purchase is taken back: not owned, the old picture again.
    w.gs()._myDetail.chips = 5000;
    ASSERT_TRUE(w.click(AvatarUI::Inst->rows[4]->node()->findChild("buyBtn")));
    // The new picture is shown while the request is still open, which is why a refusal has
    // something to undo.
    EXPECT_EQ(w.gs()._myDetail.profilePicUrl, "4");
    w.serverRefuses("buyAvatar", "You do not have enough chips.");
    // Only the refused avatar leaves the list; avatar 1, bought earlier, stays owned and becomes
    // the picture again.
    EXPECT_EQ(w.gs().PurchasedAvatarList, std::vector<int32_t>{1});
    EXPECT_EQ(w.gs()._myDetail.profilePicUrl, "1");
    EXPECT_TRUE(AvatarUI::Inst->rows[4]->coinObj->activeSelf());
}

TEST(ProfileScreen, PictureFromAFileIsUploadedThenChangeProfile) {
    ProfileWorld w;
    auto dir = w.folders().temporaryCachePath();
    const auto good = (dir / "me.png").string();
    const auto text = (dir / "notes.png").string();
    const auto big = (dir / "big.jpg").string();
    std::ofstream(good, std::ios::binary) << tp::asText(tp::png(300, 200));
    // The name ends in .png but the content is plain text, so the file has to be judged by its
    // bytes.
    std::ofstream(text, std::ios::binary) << std::string(10 * 1024, 'x');
    // 3u << 20 is 3,145,728 bytes, above the 2 MB limit. The bytes are no real JPEG either, so
    // expecting the size message means that size is judged before content.
    std::ofstream(big, std::ios::binary) << std::string(3u << 20, '\xff');
    PicturePicker picker(w.engine());
    // Replaces the screen's static picture hook with the local picker, which answers with its
    // fixed file and opens no chooser.
    ProfileUI::pickPicture = [&picker](const std::string& source, std::function<void(const std::string&)> done) {
        picker.pick(source, std::move(done));
    };
    std::vector<engine::WebRequestInfo> posts;
    const std::string base = w.link()._uploadImgpaths[0];
    w.engine().web().setInterceptor([&](const engine::WebRequestInfo& info) -> std::optional<engine::WebResponse> {
        // Only POST requests are recorded and answered here; nullopt declines the others.
        if (info.method != "POST") return std::nullopt;
        posts.push_back(info);
        engine::WebResponse r;
        r.status = 200;
        r.body = "<pre>{\"image\":\"a/b.png\"}</pre>";
        return r;
    });

    // Both files must be refused on the client: a toast appears and posts stays empty.
    for (const auto& [file, toast] : {std::pair{text, "This file is not a PNG or JPEG picture."},
                                      std::pair{big, "This picture is too large: at most 2 MB."}}) {
        picker.setFixedFile(file);
        ASSERT_TRUE(w.click("ProfileUI/popUp/btnEditProfile"));
        ASSERT_TRUE(w.click("ProfileUI/profileSelectionRect/galleryBtn"));
        w.frames(3);
        EXPECT_TRUE(w.toasted(toast)) << file;
        EXPECT_TRUE(posts.empty()) << file;
        // Hides the source panel so that the next round opens it again from the edit button.
        ui::show(w.profile().profileSelectionRect, false);
    }

    picker.setFixedFile(good);
    ASSERT_TRUE(w.click("ProfileUI/popUp/btnEditProfile"));
    ASSERT_TRUE(w.click("ProfileUI/profileSelectionRect/galleryBtn"));
    // The pick, the upload and its answer are spread over frames, so a few must run before the
    // results are checked.
    w.frames(4);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].url, base + "uploadImage");
    ASSERT_EQ(posts[0].parts.size(), 2u);
    EXPECT_EQ(posts[0].parts[0].name, "method");
    EXPECT_EQ(posts[0].parts[0].value, "post");
    EXPECT_EQ(posts[0].parts[1].name, "sampleFile");
    EXPECT_EQ(posts[0].parts[1].contentType, "image/png");
    // The uploaded name is 40 characters long, so it is not the user's own file name: "me.png" has
    // only 6.
    EXPECT_EQ(posts[0].parts[1].fileName.size(), 36u + 4u);
    const auto sent = engine::decodePicture(std::vector<std::uint8_t>(posts[0].parts[1].value.begin(),
                                                                      posts[0].parts[1].value.end()));
    // The 300 by 200 source arrives as a 512 by 512 square, so the picture is resized before it is
    // sent.
    EXPECT_EQ(sent.width, 512);
    EXPECT_EQ(sent.height, 512);
    EXPECT_TRUE(w.toasted("Upload successfully."));
    EXPECT_EQ(w.gs()._myDetail.profilePicUrl, "a/b.png");
    // The path taken from the upload answer is stored and then sent on as the new "pp", in that
    // order of dependence: without the answer there is no path to send.
    EXPECT_EQ(w.lastPayload("changeProfile"), (Json{{"pp", "a/b.png"}}));
    // The hook is static and its lambda refers to the local picker, so it must be cleared before
    // the picker is destroyed.
    ProfileUI::pickPicture = nullptr;
}

TEST(ProfileScreen, ReportOpensTheSupportMailAndUploadAnswersAreUnwrapped) {
    // Uses the plain LobbyWorld, since ProfileWorld would already have opened the user's own
    // profile.
    LobbyWorld w;
    w.signIn();
    w.gs().currentState = UIState::Dashboard;
    ProfileUI* p = ProfileUI::Create(w.root(), ProfileUI::Layout::Other);
    p->Init(profileData("u9", "ravi kumar", 100));
    EXPECT_TRUE(p->addBuddyObj->activeSelf());
    EXPECT_FALSE(p->removeBuddyObj->activeSelf());
    w.advance(0.7);
    ASSERT_TRUE(w.click("ProfileUI/popUp/reportBtn"));
    ASSERT_TRUE(w.click("ProfileUI/reportUI/spamReport"));
    ASSERT_FALSE(w.phone().openedUrls.empty());
    // Subject and body are percent-encoded, so the comma becomes %2C and the space in "ravi kumar"
    // becomes %20. The chosen reason, Spam, ends the subject.
    EXPECT_EQ(w.phone().openedUrls.back(),
              std::string("mailto:") + ProfileUI::kSupportMail +
                  "?subject=Hey%2C%20I%20have%20report%20about%20Spam&body=User%20Name%20-%20ravi%20kumar");
    EXPECT_FALSE(p->reportUI->activeSelf());
    ASSERT_TRUE(w.click("ProfileUI/popUp/addBuddyObj"));
    EXPECT_EQ(w.lastPayload("addBuddy"), (Json{{"BuId", "u9"}}));
    // The button disappears as soon as the request is sent, without waiting for an answer.
    EXPECT_FALSE(p->addBuddyObj->activeSelf());

    // The image path is found inside the pre wrapper, extra quotes within the JSON value are
    // stripped, and an answer without JSON gives an empty string.
    EXPECT_EQ(ProfileUI::imageFromUploadAnswer("<pre>{\"image\":\"a/b.png\"}</pre>"), "a/b.png");
    EXPECT_EQ(ProfileUI::imageFromUploadAnswer("{\"image\":\"\\\"x.png\\\"\"}"), "x.png");
    EXPECT_EQ(ProfileUI::imageFromUploadAnswer("<html>oops</html>"), "");
}

TEST(ProfileScreen, ChipsDeductedAndTheChangeProfileAnswer) {
    ProfileWorld w;
    // The payload is empty, so the toast and the particles depend on the event alone.
    w.serverSends("audioDepositChips", Json::object());
    EXPECT_TRUE(w.toasted("1 chips deduct!"));
    const auto emitted = w.profile()._coinDeductParticle->emittedTotal();
    // A range is checked, as any burst of 3 to 5 particles is accepted.
    EXPECT_GE(emitted, 3u);
    EXPECT_LE(emitted, 5u);
    // The answer is applied although this test sent no changeProfile request first.
    w.serverSends("changeProfile", Json{{"pp", "uploads/x.png"}});
    EXPECT_TRUE(w.toasted("Profile update successfully"));
    EXPECT_EQ(w.gs()._myDetail.profilePicUrl, "uploads/x.png");
}
