// The buddies screen: opening from the dashboard, the three tabs, answering requests, removing a
// buddy, and a long list on the recycling rows.
#include <gtest/gtest.h>

#include <set>

#include "SocialWorld.h"
#include "core/AlertUI.h"
#include "core/PreLoader.h"
#include "social/BuddieCell.h"
#include "social/BuddiesUI.h"

namespace {

// The name and picture are built from the id, so "b" gives "name-b" and "pic-b" and a row's text
// tells which record filled it.
Json buddy(const std::string& id, int online, const std::string& s = "buddy") {
    return Json{{"_id", id}, {"userName", "name-" + id}, {"pp", "pic-" + id}, {"s", s}, {"isOnline", online}};
}

// Just the middle buddy is online, so a filter by online state has to skip a record on both sides
// of it.
Json three() {
    return Json::array({buddy("a", 0), buddy("b", 1), buddy("c", 0)});
}

// A finished opening to start from: the screen is on the online tab, filled with the given list,
// and the request log is empty. Each Screen owns a whole SocialWorld, so a loop that needs a clean
// state builds a new one on each pass.
struct Screen {
    SocialWorld world;
    std::vector<std::string> analytics;
    explicit Screen(const Json& list = three()) {
        // Set before the click, because the opening itself reports the event. The lambda holds
        // `this`, so a Screen has to stay where it was constructed.
        world.gs().hooks.analytics = [this](const std::string& name, const Json&) { analytics.push_back(name); };
        // Checks in a constructor have to be EXPECT: the ASSERT macros return from the function,
        // which a constructor does not allow.
        EXPECT_TRUE(world.click("Dashboard/buddiesBtn"));
        EXPECT_EQ(world.lastPayload("buddyList"), Json::object());
        world.serverSends("buddyList", list);
        // Waits out the opening; the buddyList request it made is then dropped, so that later
        // counts start from zero.
        world.advance(0.6);
        world.clearRequests();
    }
    BuddiesUI& ui() { return *BuddiesUI::Inst; }
    // Gives null for a row that is out of view, because the list keeps nodes just for the rows
    // near the view. The two readers below therefore need a row that is live.
    engine::Node* row(int i) { return ui().list()->itemFor(i); }
    std::string rank(int i) { return world.labelIn(row(i), "rankTxt"); }
    std::string name(int i) { return world.labelIn(row(i), "usernameTxt"); }
    // Counts the records held for the current tab, not the nodes built: 2000 buddies give 2000
    // here with at most 8 live items.
    int rows() { return static_cast<int>(ui().rows().size()); }
};

TEST(Buddies, OnlineTabShowsOnlyOnlineBuddiesNumberedByTheirPlaceInTheList) {
    Screen s;
    ASSERT_NE(BuddiesUI::Inst, nullptr);
    EXPECT_EQ(s.world.find("Dashboard/BuddiesUI")->parent(), s.world.dashboard().node());
    EXPECT_EQ(s.analytics, std::vector<std::string>{"Buddies"});
    EXPECT_EQ(s.ui().currentStatus, "online");
    EXPECT_EQ(s.rows(), 1);
    // The one row shown is numbered 2, as "b" has index 1 in the server's list. The number is
    // taken before the offline buddies are filtered out.
    EXPECT_EQ(s.rank(0), "2");
    EXPECT_EQ(s.name(0), "name-b");
    EXPECT_TRUE(s.row(0)->findDescendant("onlineMark")->activeInHierarchy());
    // The accept button belongs to the requests tab, where the same kind of row shows it; a
    // recycled row has to switch it off for a plain buddy.
    EXPECT_FALSE(s.row(0)->findDescendant("acceptObj")->activeInHierarchy());
    EXPECT_EQ(s.row(0)->findDescendant("profileImg")->getComponent<IMGLoader>()->reference(), "pic-b");
    EXPECT_FALSE(s.world.active("BuddiesUI/noDataObj"));
    EXPECT_EQ(s.world.text("BuddiesUI/BUDDIES"), "BUDDIES");
    // The button of the open tab cannot be pressed. Index 0 is online, 1 all and 2 requests.
    EXPECT_FALSE(s.ui().optionsImgs[0]->interactable());
    EXPECT_TRUE(s.ui().optionsImgs[1]->interactable());
}

// Walks the tabs with a new screen for each, from the press through the waiting cover to an empty
// answer.
TEST(Buddies, EachTabAsksItsListAndShowsItsEmptyText) {
    struct Case {
        const char* button;
        const char* request;
        const char* empty;
        int tab;
    };
    for (const Case& c : {Case{"allfriendBtn", "buddyList", "No buddies yet", 1},
                          Case{"requestBtn", "buddyNotification", "No requests", 2},
                          Case{"onlineBtn", "buddyList", "No buddies online", 0}}) {
        Screen s;
        // A new screen is already on the online tab with that button disabled, so this case first
        // goes to the all tab and fills it.
        if (c.tab == 0) {
            ASSERT_TRUE(s.world.click("BuddiesUI/allfriendBtn"));
            s.world.serverSends("buddyList", three());
        }
        // The detour above asks for buddyList as well; without clearing it the count below would
        // be 2 for the online tab.
        s.world.clearRequests();
        ASSERT_TRUE(s.world.click(std::string("BuddiesUI/") + c.button)) << c.button;
        EXPECT_EQ(s.world.requestsNamed(c.request).size(), 1u) << c.button;
        EXPECT_TRUE(PreLoader::Inst->isShown());
        // With tab 1 open, buttons 0 and 2 can be pressed and button 1 cannot.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.ui().optionsImgs[std::size_t(i)]->interactable(), i != c.tab);
        // An empty array is still an answer: it has to take the loading cover away and bring up
        // the tab's own text.
        s.world.serverSends(c.request, Json::array());
        EXPECT_FALSE(PreLoader::Inst->isShown());
        EXPECT_EQ(s.rows(), 0);
        EXPECT_TRUE(s.world.active("BuddiesUI/noDataObj"));
        EXPECT_EQ(s.world.text("BuddiesUI/noDataObj/msgText"), c.empty);
    }
}

TEST(Buddies, AllTabShowsEveryBuddyWithItsOnlineMark) {
    Screen s;
    ASSERT_TRUE(s.world.click("BuddiesUI/allfriendBtn"));
    s.world.serverSends("buddyList", three());
    // No filter here: the offline "a" and "c" stay, so the row index and the place in the list
    // agree and row 2 is numbered 3.
    ASSERT_EQ(s.rows(), 3);
    EXPECT_EQ(s.rank(2), "3");
    EXPECT_FALSE(s.row(0)->findDescendant("onlineMark")->activeInHierarchy());
    EXPECT_TRUE(s.row(1)->findDescendant("onlineMark")->activeInHierarchy());
}

TEST(Buddies, AnsweringARequestSendsItAndTakesTheRowAwayAtOnce) {
    // 1 presses accept and 0 presses decline. Both passes need two untouched requests, hence a new
    // Screen each time.
    for (int accepted : {1, 0}) {
        Screen s;
        ASSERT_TRUE(s.world.click("BuddiesUI/requestBtn"));
        s.world.serverSends("buddyNotification", Json::array({buddy("x", 0, "asked"), buddy("y", 1, "asked")}));
        ASSERT_EQ(s.rows(), 2);
        ASSERT_TRUE(s.row(0)->findDescendant("acceptObj")->activeInHierarchy());
        s.world.clearRequests();
        ASSERT_TRUE(s.world.click(s.row(0)->findDescendant(accepted ? "acceptObj" : "declineObj")));
        // "s" and "_id" are handed back as they came in the request's record; the answer itself is
        // the number 1 or 0.
        EXPECT_EQ(s.world.lastPayload("handelBuddyReq"), (Json{{"accepted", accepted}, {"s", "asked"}, {"_id", "x"}}));
        // The server has not replied at this point, so the row goes on the press alone and "y"
        // moves up to index 0.
        EXPECT_EQ(s.rows(), 1);
        EXPECT_EQ(s.name(0), "name-y");
        EXPECT_TRUE(s.world.requestsNamed("buddyNotification").empty()) << "the list is not asked for again";
        // Accepting adds the id to the known buddies at once, also without waiting for a reply;
        // declining leaves it out.
        EXPECT_EQ(s.world.gs().buddyIds.contains("x"), accepted == 1);
    }
}

TEST(Buddies, AnAnswerTheServerRefusesShowsItsMessage) {
    Screen s;
    ASSERT_TRUE(s.world.click("BuddiesUI/requestBtn"));
    s.world.serverSends("buddyNotification", Json::array({buddy("x", 0, "asked")}));
    ASSERT_TRUE(s.world.click(s.row(0)->findDescendant("acceptObj")));
    s.world.serverRefuses("handelBuddyReq", "No such buddy request");
    s.world.advance(0.5);
    EXPECT_TRUE(AlertUI::Inst->bgAlert->activeInHierarchy());
    // The row went when the button was pressed, and the refusal does not bring it back.
    EXPECT_EQ(s.rows(), 0);
}

TEST(Buddies, RemovingABuddyAsksTheServerAndDropsTheRow) {
    Screen s;
    ASSERT_TRUE(s.world.click("BuddiesUI/allfriendBtn"));
    s.world.serverSends("buddyList", three());
    // Checked before the press, so that the last check proves a removal and not an id that was
    // missing from the start.
    ASSERT_TRUE(s.world.gs().buddyIds.contains("c"));
    ASSERT_TRUE(s.world.click(s.row(2)->findDescendant("removeObj")));
    // The id travels under "BuId" here, while an answer to a request sends it as "_id".
    EXPECT_EQ(s.world.lastPayload("removeBuddy"), (Json{{"BuId", "c"}}));
    // As with requests, the row and the id go on the press, before a reply arrives.
    EXPECT_EQ(s.rows(), 2);
    EXPECT_FALSE(s.world.gs().buddyIds.contains("c"));
}

TEST(Buddies, BuddyNotificationRefillsAnOpenScreenOnlyAndBuddyListReusesIt) {
    SocialWorld world;
    // No screen is open in this first world, so the event must not create one.
    world.serverSends("buddyNotification", Json::array({buddy("x", 1, "asked")}));
    EXPECT_EQ(BuddiesUI::Inst, nullptr);
    Screen s;
    BuddiesUI* first = BuddiesUI::Inst;
    // Sent without a press, as a push from the server. Both buddies are online, so the online tab
    // shows two rows if the open screen was refilled.
    s.world.serverSends("buddyList", Json::array({buddy("p", 1), buddy("q", 1)}));
    EXPECT_EQ(BuddiesUI::Inst, first);
    EXPECT_EQ(s.rows(), 2);
    EXPECT_EQ(s.world.findAll("BuddiesUI").size(), 1u);
}

TEST(Buddies, MissingKeysTakeTheirDefaults) {
    // The first record has just its online flag, the second is not an object, and the third has
    // text for the flag and a number for the name. Only the first reaches the online tab: a flag
    // that is not a number does not count as online.
    Screen s(Json::array({Json{{"isOnline", 1}}, 5, Json{{"isOnline", "x"}, {"userName", 7}}}));
    ASSERT_EQ(s.rows(), 1);
    EXPECT_EQ(s.name(0), "");
    EXPECT_EQ(s.rank(0), "1");
}

TEST(Buddies, CloseFadesOutAndDestroysTheScreen) {
    Screen s;
    ASSERT_TRUE(s.world.click("BuddiesUI/closeBtn"));
    // At 0.25 s the fade is still running, so the screen exists with an opacity below 1. At 0.6 s
    // in all it must be gone, both as Inst and as a node.
    s.world.advance(0.25);
    EXPECT_NE(BuddiesUI::Inst, nullptr);
    EXPECT_LT(s.world.findComponent<engine::GroupOpacity>("Dashboard/BuddiesUI")->alpha(), 1.0f);
    s.world.advance(0.35);
    EXPECT_EQ(BuddiesUI::Inst, nullptr);
    EXPECT_EQ(s.world.find("Dashboard/BuddiesUI"), nullptr);
}

TEST(Buddies, TwoThousandBuddiesBuildOnlyTheRowsInView) {
    Json list = Json::array();
    for (int i = 0; i < 2000; ++i) list.push_back(buddy("id" + std::to_string(i), 1));
    Screen s(list);
    ASSERT_EQ(s.rows(), 2000);
    const std::size_t live = s.ui().list()->liveItems();
    // The bound follows the height of the view, not the length of the list; the same count is
    // compared again after scrolling.
    EXPECT_LE(live, 8u);
    // A finger flings upwards through the list, many times over.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(s.world.drag(s.world.find("BuddiesUI/scrollDataObj"), {0, -600}, 4));
    // One more frame lets the list settle its rows on the final scroll position before they are
    // read.
    s.world.frame();
    const int first = s.ui().list()->firstVisible();
    EXPECT_GT(first, 100);
    EXPECT_EQ(s.ui().list()->liveItems(), live);
    // Reused nodes must carry the new record's values: with 150 as the first visible index the row
    // reads 151.
    EXPECT_EQ(s.rank(first), std::to_string(first + 1));
    EXPECT_EQ(s.name(first), "name-id" + std::to_string(first));
    s.ui().list()->scrollTo(1999);
    s.world.frame();
    // The far end of the list: index 1999 is numbered 2000.
    EXPECT_EQ(s.rank(1999), "2000");
}

}  // namespace

// A row scrolled on to a buddy without a picture shows that buddy's initial, never the picture of
// the buddy it showed before.
TEST(Buddies, ARecycledRowWithoutAPictureShowsTheNewBuddysInitial) {
    // Fourteen buddies are more than the view holds, so index 9 has no row at first and must later
    // take over a used one.
    Json list = Json::array();
    for (int i = 0; i < 14; ++i) {
        Json b = buddy(std::to_string(i), 1);
        // Index 9 alone has no picture. The others get one digit, for example index 12 gives "2",
        // so a row that is reused for index 9 has shown a picture before.
        b["pp"] = i == 9 ? "" : std::to_string(i % 10);
        list.push_back(b);
    }
    Screen s(list);
    // Remembers the nodes built at first, to tell by pointer later whether a row was reused or
    // newly made.
    std::set<engine::Node*> made;
    for (int i = 0; i < 14; ++i)
        if (engine::Node* r = s.row(i)) {
            made.insert(r);
            // No row shows an initial yet, so one seen after the scroll can come just from the
            // change to the tenth buddy.
            EXPECT_FALSE(r->findDescendant("profileImg")->getComponent<IMGLoader>()->showsInitial()) << i;
        }
    // The row for index 9 is null while out of view, and the loop above stores no nulls, so the
    // set cannot contain it.
    ASSERT_FALSE(made.contains(s.row(9))) << "the tenth buddy is out of view at first";
    s.ui().list()->scrollTo(9);
    s.world.frame();
    engine::Node* row = s.row(9);
    ASSERT_TRUE(row);
    // Without this the test could pass on a new node, which has no old picture to leave behind.
    ASSERT_TRUE(made.contains(row)) << "a recycled row shows the tenth buddy";
    auto* view = row->findDescendant("profileImg")->getComponent<IMGLoader>();
    EXPECT_TRUE(view->showsInitial());
    EXPECT_EQ(view->initialLabel()->text(), "N");  // "name-9"
}
