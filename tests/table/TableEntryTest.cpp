// Entering a table, seat rotation, joining, leaving and the table's buttons.
#include <gtest/gtest.h>

#include <set>

#include "TableWorld.h"
#include "profile/SettingUI.h"
#include "engine/scene/Widgets.h"
#include "profile/IMGLoader.h"
#include "table/PlayUILayout.h"

namespace {

// Tries all nine cases, four own seats at the small table and five at the large one, each in a
// fresh world so that nothing carries over from the previous layout.
TEST(TableEntry, SeatRotationForEveryOwnSeatOf4And5Seats) {
    for (int maxSeat : {4, 5}) {
        for (int mine = 0; mine < maxSeat; ++mine) {
            SCOPED_TRACE(std::to_string(maxSeat) + " seats, own seat " + std::to_string(mine));
            TableWorld world;
            world.serverSends("GT", TableWorld::table(maxSeat, world.seats(maxSeat, mine)));
            PlayUI& ui = world.ui();
            ASSERT_EQ(ui.playersData.size(), static_cast<size_t>(maxSeat));
            EXPECT_EQ(world.gs()._myDetail.si, mine);
            EXPECT_EQ(ui._4PlayersParent->activeSelf(), maxSeat == 4);
            EXPECT_EQ(ui._5PlayersParent->activeSelf(), maxSeat == 5);
            // The two layouts keep separate placeholder lists, so positions must be compared with
            // the list of the layout in use.
            const auto& refs = maxSeat == 4 ? ui._4userRef : ui._5userRef;
            for (int si = 0; si < maxSeat; ++si) {
                SPlayer* seat = world.seat(si);
                ASSERT_NE(seat, nullptr);
                // Positions count round from the local player, who is at 0. At five seats with own
                // seat 3, seat 4 gets (4 - 3 + 5) % 5 = 1 and seat 0 gets (0 - 3 + 5) % 5 = 2.
                // Adding maxSeat keeps the left side of % from going negative, which in C++ would
                // give a negative remainder.
                int expected = (si - mine + maxSeat) % maxSeat;
                EXPECT_EQ(seat->posSeatIndex, expected) << "seat " << si;
                EXPECT_EQ(seat->node()->localPosition(),
                          refs[static_cast<size_t>(expected)]->localPosition());
                // A taken place hides its placeholder, so the seat view and the empty-seat picture
                // are not drawn on top of each other.
                EXPECT_FALSE(refs[static_cast<size_t>(expected)]->activeSelf());
                EXPECT_EQ(seat->isLocalUser(), si == mine);
                EXPECT_EQ(seat->node()->localScale(), engine::Vec3::uniform(0.9f));
            }
            EXPECT_EQ(world.seatAt(0)->_player._id, TableWorld::kMe);
        }
    }
}

// Three players sit at a private table for five, with the local player at seat 1. The second half
// sends another "GT" to the same table and checks that nothing of the first remains.
TEST(TableEntry, GtOpensTheTableAndReadsTheRecord) {
    TableWorld world;
    world.serverSends(
        "GT", TableWorld::table(5, world.seats(3, 1),
                                Json{{"tblBootedAmount", 2500}, {"privateTableCode", "AB12"}, {"_ip", 1}}));
    PlayUI& ui = world.ui();
    EXPECT_TRUE(ui.isShown());
    EXPECT_EQ(world.gs().currentState, UIState::Play);
    EXPECT_EQ(world.gs()._tableInfo.maxSeat, 5);
    EXPECT_EQ(world.gs()._tableInfo.boot_amount, 2500);
    EXPECT_TRUE(world.gs().isPrivate);
    EXPECT_TRUE(ui.privateTableTxt->node()->activeSelf());
    EXPECT_EQ(ui.privateTableTxt->text(), "CODE \nAB12");
    EXPECT_TRUE(ui.inviteBtnObj->activeSelf());  // the local player is seated at a private table
    EXPECT_EQ(ui.Bet->text(), "Tokens");
    EXPECT_EQ(ui.waitingLbls.front()->text(), "WAITING");
    // Five placeholders, three taken.
    int shown = 0;
    // Only free places keep their placeholder visible: 5 - 3 = 2.
    for (engine::Node* ref : ui._5userRef) shown += ref->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(world.statusShown());
    EXPECT_EQ(world.status(), "Searching for a player...");

    // A second "GT" replaces everything: seats, layout, record.
    world.serverSends("GT", TableWorld::table(4, world.seats(4, 2)));
    // The children are counted after a frame, so views that are removed during that frame do not
    // count.
    world.frame();
    EXPECT_EQ(ui.playersData.size(), 4u);
    EXPECT_EQ(world.gs()._tableInfo.maxSeat, 4);
    // The second record carries no code and no "_ip", so the private flag must fall back to false
    // and not keep the value of the first table.
    EXPECT_FALSE(world.gs().isPrivate);
    EXPECT_FALSE(ui.privateTableTxt->node()->activeSelf());
    EXPECT_EQ(ui._playerParent->childCount(), 4u);  // the old seat views are gone
    // The five-seat layout is no longer in use, so the three placeholders hidden by the first
    // table must be visible again, ready for the next time it is needed.
    for (engine::Node* ref : ui._5userRef) EXPECT_TRUE(ref->activeSelf());
}

TEST(TableEntry, AnotherPlayersNameIsPlainText) {
    TableWorld world;
    auto seats = world.seats(4);
    seats[1].name = "<color=#ff0000>EVIL";  // cut short by the server: the tag stays open
    world.serverSends("GT", TableWorld::table(4, seats));
    engine::Label* name = world.seat(1)->playerNameTxt;
    // With rich text off the label holds one span with the tag spelled out, in the label's own
    // colour. A parsed tag would change the text or the colour.
    EXPECT_FALSE(name->richText());
    ASSERT_EQ(name->spans().size(), 1u);
    EXPECT_EQ(name->spans()[0].text, "<color=#ff0000>EVIL");
    EXPECT_EQ(name->spans()[0].color, name->color());
}

TEST(TableEntry, GtWithoutTheLocalPlayerKeepsOwnSeatZero) {
    TableWorld world;
    // Own seat 9 lies outside 0 to 3, so none of the four players gets the local player's id.
    std::vector<SeatSetup> others = world.seats(4, 9);  // nobody is "me"
    world.serverSends("GT", TableWorld::table(4, others));
    EXPECT_EQ(world.gs()._myDetail.si, 0);
    // With own seat 0 the rotation changes nothing: (si - 0 + 4) % 4 is si itself.
    for (int si = 0; si < 4; ++si) EXPECT_EQ(world.seat(si)->posSeatIndex, si);
    EXPECT_FALSE(world.ui().hasLocalSeat());
}

TEST(TableEntry, SearchingStatusWhileFewerThanFourSeats) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(1)));
    EXPECT_EQ(world.status(), "Searching for a player...");
    auto seats = world.seats(4);
    // The status is hidden before each join, so finding it shown afterwards can only be the work
    // of that join. The second and third players bring it back, and the fourth fills the quota and
    // leaves it hidden.
    world.ui().hideStatus();
    world.serverSends("JT", TableWorld::seatEntry(seats[1]));
    EXPECT_TRUE(world.statusShown());
    world.ui().hideStatus();
    world.serverSends("JT", TableWorld::seatEntry(seats[2]));
    EXPECT_TRUE(world.statusShown());
    world.ui().hideStatus();
    world.serverSends("JT", TableWorld::seatEntry(seats[3]));  // the fourth does not show it
    EXPECT_FALSE(world.statusShown());
    EXPECT_EQ(world.ui().playersData.size(), 4u);
}

TEST(TableEntry, JoinForATakenSeatIsIgnoredAndActiveComesFromS) {
    TableWorld world;
    auto seats = world.seats(4);
    // An empty "s" marks the seat as not active, while seat 0 keeps the helper's value and is
    // active.
    seats[1].s = "";
    world.serverSends("GT", TableWorld::table(4, {seats[0], seats[1]}));
    EXPECT_TRUE(world.seat(0)->isActive);
    EXPECT_FALSE(world.seat(1)->isActive);
    SeatSetup other = seats[2];
    // The newcomer has another player's id and name but claims seat 1, which is taken. The player
    // already there must keep it, and the count must stay at two.
    other.si = 1;
    other.name = "Intruder";
    world.serverSends("JT", TableWorld::seatEntry(other));
    EXPECT_EQ(world.ui().playersData.size(), 2u);
    EXPECT_EQ(world.seat(1)->_player.username, "Player1");
    Json noSi = TableWorld::seatEntry(seats[3]);
    // A join that names no seat has nowhere to go, so it is dropped and adds no player.
    noSi.erase("si");
    world.serverSends("JT", noSi);
    EXPECT_EQ(world.ui().playersData.size(), 2u);
}

TEST(TableEntry, RobotTakeoverKeepsTheSeat) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    // With "isComputer" set to 1 the seat view stays and only its player changes: name, chips and
    // picture are replaced, and the video surface is switched off.
    world.serverSends("leaveTable", Json{{"uid", "p2"}, {"si", 2}, {"isComputer", 1}});
    SPlayer* seat = world.seat(2);
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->_player.username, "Computer");
    EXPECT_EQ(seat->playerNameTxt->text(), "Computer");
    EXPECT_EQ(seat->playerChipTxt->text(), "0");
    EXPECT_EQ(seat->profilePic->reference(), "computer");
    EXPECT_FALSE(seat->videoSurface->activeSelf());
    // A later join for that seat index is ignored.
    SeatSetup newcomer = world.seats(4)[2];
    newcomer.name = "Newcomer";
    world.serverSends("JT", TableWorld::seatEntry(newcomer));
    EXPECT_EQ(world.seat(2)->_player.username, "Computer");
    // Its picture no longer asks for a profile.
    world.clearRequests();
    // The click must still land on the picture, hence the check that it returns true, while no
    // profile request goes out. The requests were cleared just before, so an earlier one cannot be
    // mistaken for it.
    EXPECT_TRUE(world.click(seat->profilePic->node()));
    EXPECT_TRUE(world.requestsNamed("userProfile").empty());
}

TEST(TableEntry, APlayerLeavingFreesThePlaceholder) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(5, world.seats(5)));
    // The back button is locked first, so that finding it usable after the departure proves that
    // the leave message unlocked it.
    world.ui().setBackClickable(false);
    world.serverSends("leaveTable", Json{{"uid", "p4"}, {"si", 4}, {"isComputer", 0}});
    world.frame();
    EXPECT_EQ(world.seat(4), nullptr);
    EXPECT_EQ(world.ui().playersData.size(), 4u);
    // The local player is at seat 0, so seat 4 also sits at position 4 and its placeholder is the
    // one that must return.
    EXPECT_TRUE(world.ui()._5userRef[4]->activeSelf());
    EXPECT_TRUE(world.ui().backClickable());
    // An unknown seat index changes nothing.
    world.serverSends("leaveTable", Json{{"uid", "p9"}, {"si", 9}, {"isComputer", 0}});
    EXPECT_EQ(world.ui().playersData.size(), 4u);
}

// When the leaving id is the local player's own, the whole table closes and the balance sent is
// stored. A server message becomes a toast only above a length limit: ten characters are still too
// short, and the 22 of the last case are enough.
TEST(TableEntry, LeavingTheTableMessageToastOnlyWhenLong) {
    struct Case {
        Json extra;
        bool toast;
    };
    const Case cases[] = {
        {Json::object(), false},                              // no message: "Nil"
        {Json{{"message", "0123456789"}}, false},             // ten characters
        {Json{{"message", "You left the table now"}}, true},  // longer
    };
    for (const Case& c : cases) {
        TableWorld world;
        world.serverSends("GT", TableWorld::table(4, world.seats(4)));
        // Toasts from entering the table are cleared, so the count below covers only the leave
        // message.
        world.phone().toasts.clear();
        // The message text goes in a separate argument beside the payload, not among the payload's
        // own fields.
        world.serverSends("leaveTable", Json{{"uid", TableWorld::kMe}, {"chips", 4321}, {"si", 0}}, c.extra);
        world.frame();
        EXPECT_FALSE(world.ui().isShown());  // the screen switch went to "Dashboard"
        EXPECT_TRUE(world.ui().playersData.empty());
        EXPECT_EQ(world.gs()._myDetail.chips, 4321);
        ASSERT_EQ(world.phone().toasts.size(), c.toast ? 1u : 0u) << c.extra.dump();
        if (c.toast) {
            EXPECT_EQ(world.phone().toasts[0].text, "You left the table now");
        }
    }
}

TEST(TableEntry, LeaveRoomGoesBackToTheDashboard) {
    TableWorld world;
    // Own seat 9 means the local player is only watching. Leaving the room must still close the
    // table, empty the seat list and bring every placeholder back.
    world.serverSends("GT", TableWorld::table(4, world.seats(3, 9)));
    world.serverSends("leaveRoom", Json::object());
    world.frame();
    EXPECT_FALSE(world.ui().isShown());
    EXPECT_TRUE(world.ui().playersData.empty());
    for (engine::Node* ref : world.ui()._4userRef) EXPECT_TRUE(ref->activeSelf());
}

TEST(SeatView, RightHandSeatsMoveTheirPanels) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(5, world.seats(5)));
    for (int position = 0; position < 5; ++position) {
        SPlayer* seat = world.seatAt(position);
        float panelX = seat->playerCardCountTxt->node()->parent()->localPosition().x;
        float giftX = seat->GiftImage->node()->localPosition().x;
        // Positions 3 and 4 mirror their count panel and gift to -70, and positions 0 to 2 keep
        // them at 70. The rule goes by position on screen and not by seat index, so it holds for
        // every own seat.
        float expected = position >= 3 ? -70.0f : 70.0f;
        EXPECT_EQ(panelX, expected) << position;
        EXPECT_EQ(giftX, expected) << position;
    }
}

// Five players whose ids all give the same avatar colour, none with a picture of their own: each
// seat shows its player's initial, and the five colours differ.
TEST(SeatView, FiveSeatsWithoutPicturesShowFiveInitialsOnFiveColours) {
    std::vector<std::string> ids;
    // Collects four ids whose avatar colour equals the local player's, which gives the worst case
    // of five equal colours. The upper bound ends the loop when too few ids match, and the check
    // after it then fails the test.
    for (int i = 0; ids.size() < 4 && i < 10000; ++i) {
        const std::string id = "p-" + std::to_string(i);
        if (avatarColourOf(id) == avatarColourOf(TableWorld::kMe)) ids.push_back(id);
    }
    ASSERT_EQ(ids.size(), 4u);
    TableWorld world;
    std::vector<SeatSetup> seats = world.seats(5);
    const char* names[] = {"me", "asha", "Ravi", "ਸਿਮਰਨ", "हरि"};
    // Seat 0 keeps the local player's id, so the four found ids shift by one: seat 1 takes ids[0]
    // and seat 4 takes ids[3].
    for (int si = 1; si < 5; ++si) seats[si].id = ids[static_cast<std::size_t>(si - 1)];
    for (int si = 0; si < 5; ++si) seats[si].name = names[si];
    Json gt = TableWorld::table(5, seats);
    // An empty picture field makes each seat fall back to the initial of its player's name.
    for (Json& entry : gt["pi"]) entry["pp"] = "";
    world.serverSends("GT", gt);
    std::set<int> colours;
    for (int si = 0; si < 5; ++si) {
        IMGLoader* pic = world.seat(si)->profilePic;
        EXPECT_TRUE(pic->showsInitial()) << si;
        EXPECT_EQ(pic->initialLabel()->text(), avatarInitial(names[si])) << si;
        colours.insert(pic->ownerColour());
    }
    // A set drops duplicates, so a size of five means that the table gave each seat a colour of
    // its own although the ids alone would give them all the same one.
    EXPECT_EQ(colours.size(), 5u);
}

TEST(SeatView, PictureClickAsksForTheProfile) {
    TableWorld world;
    auto seats = world.seats(4);
    // This player is a robot from the start, unlike a seat the computer takes over later. Its
    // picture still opens a profile, with the id from the seat record.
    seats[3].robot = 1;
    seats[3].name = "Robo";
    world.serverSends("GT", TableWorld::table(4, seats));
    world.clearRequests();
    SPlayer* robot = world.seat(3);
    EXPECT_TRUE(robot->_player.isRobo);
    EXPECT_TRUE(robot->profilePic->isRobo());
    EXPECT_EQ(robot->profilePic->reference(), "3");
    ASSERT_TRUE(world.click(robot->profilePic->node()));
    ASSERT_EQ(world.requestsNamed("userProfile").size(), 1u);
    EXPECT_EQ(world.lastPayload("userProfile"), (Json{{"userId", "p3"}}));
}

TEST(SeatView, CameraPauseCountdown) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    SPlayer* seat = world.seat(1);
    std::vector<std::string> resumed;
    // The hooks write down which resume was called and for whom, so the last check can tell a
    // remote seat from the local one and count the calls.
    world.ui().hooks.resumeRemoteVideo = [&](const std::string& id) { resumed.push_back("remote " + id); };
    world.ui().hooks.resumeLocalVideo = [&] { resumed.push_back("local"); };
    seat->_isVideoMute = true;
    // The method acts on the mute flag as it finds it: set, it starts the countdown, and cleared,
    // it hides the text. The flag therefore has to be changed before each call.
    seat->ShowCameraTimer();
    EXPECT_TRUE(seat->CameraText->node()->activeSelf());
    EXPECT_EQ(seat->CameraText->text(), "Camera will open again in 00:30");
    world.advance(1.0);
    EXPECT_EQ(seat->CameraText->text(), "Camera will open again in 00:29");
    // Resuming and pausing again restarts from 00:30.
    seat->_isVideoMute = false;
    seat->ShowCameraTimer();
    EXPECT_FALSE(seat->CameraText->node()->activeSelf());
    // Three seconds pass with the camera open. The next pause must begin at 00:30 again and not go
    // on from where the first one stopped.
    world.advance(3.0);
    seat->_isVideoMute = true;
    seat->ShowCameraTimer();
    EXPECT_EQ(seat->CameraText->text(), "Camera will open again in 00:30");
    world.advance(30.0);
    // After 30 seconds the text reads 00:00 and the pause still holds. It takes one more second
    // for the text to go, the flag to clear and the hook to be called.
    EXPECT_EQ(seat->CameraText->text(), "Camera will open again in 00:00");
    EXPECT_TRUE(seat->CameraText->node()->activeSelf());
    EXPECT_TRUE(seat->_isVideoMute);
    world.advance(1.0);
    EXPECT_FALSE(seat->CameraText->node()->activeSelf());
    EXPECT_FALSE(seat->_isVideoMute);
    // There is exactly one entry, so resuming by hand earlier called no hook. Seat 1 is not the
    // local player, so the remote hook is the one that runs.
    EXPECT_EQ(resumed, (std::vector<std::string>{"remote " + seat->_player._id}));
}

TEST(TableButtons, EverySixCodes) {
    TableWorld world;
    world.serverSends(
        "GT", TableWorld::table(4, world.seats(3),
                                Json{{"privateTableCode", "Q7"}, {"_ip", 1}, {"tblBootedAmount", 1500}}));
    // Remembers how often the click sound has played so far, because the last check counts only
    // what this test adds.
    int clicks = world.soundPlays(0);

    world.clearRequests();
    ASSERT_TRUE(world.click("PlayUI/Buttons/scoreBtn"));
    ASSERT_EQ(world.phone().toasts.size(), 1u);
    EXPECT_EQ(world.phone().toasts.back().text, "Not enough data to show!");
    EXPECT_EQ(world.phone().toasts.back().durationCode, 2);

    ASSERT_TRUE(world.click("PlayUI/Buttons/inviteBtn"));
    ASSERT_EQ(world.requestsNamed("buddyListForWatch").size(), 1u);
    EXPECT_EQ(world.lastPayload("buddyListForWatch"), Json::object());

    ASSERT_TRUE(world.click("PlayUI/Buttons/chatBtn"));
    EXPECT_EQ(world.lastPayload("chatHistory"), (Json{{"lastId", ""}}));

    ASSERT_TRUE(world.click("PlayUI/Buttons/privateTableTxt"));
    EXPECT_EQ(world.phone().clipboardText, "Q7");
    EXPECT_EQ(world.phone().toasts.back().text, "Code copy success..");
    ASSERT_EQ(world.phone().shares.size(), 1u);
    // The text names the table's size, 4, and not the three players seated, and the boot of 1500
    // appears shortened as 1.5K.
    EXPECT_EQ(
        world.phone().shares[0].text,
        "Hey, Let's go! Use my private table code 'Q7' and come on the game to play a private table with 4 "
        "players on 1.5K Tokens . If you had not installed yet then go to play store and download now! You "
        "can "
        "download that Tavirelo from" +
            world.gs().getShareRateUrl());
    EXPECT_EQ(world.phone().shares[0].subject, "Cardgame 1.0.0");
    EXPECT_EQ(world.phone().shares[0].filePath, world.gs().GameIconPath);

    // With four seats "score" opens the score sheet; the back key closes it.
    world.serverSends("JT", TableWorld::seatEntry(world.seats(4)[3]));
    // The fourth player has just joined, so the same button must open the sheet and add no further
    // toast.
    size_t toasts = world.phone().toasts.size();
    ASSERT_TRUE(world.click("PlayUI/Buttons/scoreBtn"));
    EXPECT_EQ(world.phone().toasts.size(), toasts);
    EXPECT_NE(world.find("ScoreSheetUI"), nullptr);
    world.backKey();
    world.advance(0.5);

    ASSERT_TRUE(world.click("PlayUI/Buttons/settingBtn"));
    ASSERT_NE(SettingUI::Inst, nullptr);
    EXPECT_TRUE(SettingUI::Inst->isOpen());  // the settings open over the table
    // The guard time is waited out both before the settings close and before the next tap, so
    // neither falls inside it.
    world.advance(SettingUI::kTapGuard);
    SettingUI::Inst->CloseSetting();
    world.advance(SettingUI::kTapGuard);
    ASSERT_TRUE(world.click("PlayUI/Buttons/backBtn"));
    // Seven button clicks (score twice, invite, chat, code, settings and back) and the closing of
    // the sheet make eight.
    EXPECT_EQ(world.soundPlays(0), clicks + 8);  // the sheet's closing click too
}

}  // namespace

TEST(TableEntry, SeatNamesWithMarkupAreShownAsTypedAndBadPictureReferencesKeepTheDefault) {
    TableWorld world;
    std::vector<SeatSetup> seats = world.seats(4);
    seats[1].name = "<color=#ff0000>red";
    Json gt = TableWorld::table(4, seats);
    // This is a file path and not a picture reference the loader accepts. It must be refused with
    // a log line, and nothing may be loaded for the seat.
    gt["pi"][1]["pp"] = "../../etc/passwd";
    world.serverSends("GT", gt);
    SPlayer* seat = world.seat(1);
    ASSERT_TRUE(seat);
    ASSERT_EQ(seat->playerNameTxt->spans().size(), 1u);
    EXPECT_EQ(seat->playerNameTxt->spans()[0].text, "<color=#ff0000>red");
    EXPECT_FALSE(seat->profilePic->isLoaded);
    EXPECT_TRUE(world.logContains("picture reference refused"));
}

// The code's caption follows the player's language at once; a tap copies the code alone.
TEST(TableScreen, ThePrivateCodeReadsInThePlayersLanguageAndATapCopiesIt) {
    TableWorld world;
    world.serverSends("GT", TableWorld::table(4, world.seats(2), Json{{"privateTableCode", "Q7"}, {"_ip", 1}}));
    PlayUI& ui = world.ui();
    EXPECT_EQ(ui.privateTableTxt->text(), "CODE \nQ7");
    world.gs().gameLanguage = GameLanguage::Panjabi;
    // The label is compared straight after the language changes, with no frame run in between, so
    // the update itself has to rewrite the caption.
    world.gs().UpdateLanguage(GameLanguage::Panjabi);
    EXPECT_EQ(ui.privateTableTxt->text(), world.gs()._localData.playing.CODE + " \nQ7");
    // Makes sure the translated caption really differs from the English one. If they were equal,
    // the check before it would pass on a label that never changed.
    EXPECT_NE(world.gs()._localData.playing.CODE, "CODE");
    ASSERT_TRUE(world.click("PlayUI/Buttons/privateTableTxt"));
    EXPECT_EQ(world.phone().clipboardText, "Q7");
    EXPECT_EQ(world.phone().toasts.back().text, "Code copy success..");
}
