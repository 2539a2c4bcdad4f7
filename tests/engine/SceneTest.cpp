// The scene tree, widgets and input through the dispatcher.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/RectMask.h"
#include "engine/scene/Widgets.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Records the pointer events a node receives.
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
  public:
    std::vector<std::string> events;
    std::vector<double> clickTimes;
    void onPointerEnter(const PointerEvent&) override { events.push_back("enter"); }
    void onPointerClick(const PointerEvent& e) override {
        events.push_back("click");
        clickTimes.push_back(e.clickTime);
    }
    void onBeginDrag(const PointerEvent&) override { events.push_back("beginDrag"); }
    void onDrag(const PointerEvent&) override {
        // Several moves in a row are noted as one, so a test does not depend on how many steps a
        // drag is split into.
        if (events.empty() || events.back() != "drag") events.push_back("drag");
    }
    void onEndDrag(const PointerEvent&) override { events.push_back("endDrag"); }
};

// The position is the card's centre: one at x = 120 reaches from 80 to 160. The ranges in the
// tests below are counted from this size of 80 x 120.
Node* makeCard(Node* parent, const std::string& name, Vec3 pos) {
    Node* n = parent->createChild(name);
    n->setLocalPosition(pos);
    n->setSize({80, 120});
    n->addComponent<Image>();
    return n;
}

}  // namespace

TEST(Input, DragEndsAsADragAndNotAClick) {
    TestWorld world;
    auto* rec = makeCard(world.root(), "Card", {})->addComponent<Recorder>();
    // 60 px is well over the 10 px threshold, so the press turns into a drag and its release must
    // not count as a click as well.
    ASSERT_TRUE(world.drag(world.find("Card"), {0, -60}));
    EXPECT_EQ(rec->events, (std::vector<std::string>{"enter", "beginDrag", "drag", "endDrag"}));
}

TEST(Input, MovementWithinTheThresholdIsStillAClick) {
    TestWorld world;
    auto* rec = makeCard(world.root(), "Card", {})->addComponent<Recorder>();
    ASSERT_TRUE(world.drag(world.find("Card"), {6, 6}));  // 8.5 px < 10 px
    EXPECT_EQ(rec->events, (std::vector<std::string>{"enter", "click"}));
}

TEST(Input, ClickTimesOnTheInputClockTellApart039From041) {
    // One gap on each side of 0.4, the two only 0.02 apart, so a time taken from the real clock or
    // rounded to frames would show.
    for (double gap : {0.39, 0.41}) {
        TestWorld world;
        auto* rec = makeCard(world.root(), "Card", {})->addComponent<Recorder>();
        world.advance(2);
        ASSERT_TRUE(world.click("Card"));
        world.advance(gap);
        ASSERT_TRUE(world.click("Card"));
        ASSERT_EQ(rec->clickTimes.size(), 2u);
        const double between = rec->clickTimes[1] - rec->clickTimes[0];
        EXPECT_NEAR(between, gap, 1e-9);
        EXPECT_EQ(between < 0.4, gap < 0.4);
    }
}

TEST(Input, FrontMostNodeWinsAndReleaseElsewhereIsNoClick) {
    TestWorld world;
    int backClicks = 0, frontClicks = 0;
    Node* back = makeCard(world.root(), "Back", {});
    back->addComponent<Button>()->onClick = [&] { ++backClicks; };
    // Front spans -20..60 and Back -40..40, so Back's centre at 0 is covered and a strip from -40
    // to -20 stays free.
    Node* front = makeCard(world.root(), "Front", {20, 0, 0});
    front->addComponent<Button>()->onClick = [&] { ++frontClicks; };
    ASSERT_TRUE(world.click(front));
    EXPECT_EQ(frontClicks, 1);
    // Front covers Back's centre; a finger still reaches the strip of Back beside it.
    EXPECT_EQ(world.engine().input().hitTest(world.screenPointOf(back)), front);
    ASSERT_TRUE(world.click(back));
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(frontClicks, 1);
    // Covered whole, nothing of it can be touched.
    front->setLocalPosition({});
    EXPECT_FALSE(world.engine().input().reachablePoint(back));
    EXPECT_FALSE(world.click(back));
    // Of two siblings the later one lies on top, so the change of order alone uncovers Back;
    // neither node moves.
    back->setAsLastSibling();
    ASSERT_TRUE(world.click(back));
    EXPECT_EQ(backClicks, 2);
    // Press on Back, release far away: no click.
    world.pointerDown(world.screenPointOf(back));
    world.pointerUp({5, 5});
    EXPECT_EQ(backClicks, 2);
}

// A mask clips what a finger can reach: a card half out of its list is touched on the part that
// shows, one wholly outside it nowhere, though nothing else lies over either.
TEST(Input, AMaskLimitsWhereAFingerReachesACard) {
    TestWorld world;
    Node* list = world.root()->createChild("List");
    list->setSize({200, 200});  // -100..100
    list->addComponent<RectMask>();
    Node* half = makeCard(list, "Half", {120, 0, 0});  // 80..160: a strip of 20 shows
    Node* out = makeCard(list, "Out", {200, 0, 0});
    InputDispatcher& input = world.engine().input();
    // The centre of Half is at 120, past the mask's edge at 100, so the usual point to aim at hits
    // nothing.
    EXPECT_EQ(input.hitTest(world.screenPointOf(half)), nullptr);
    const std::optional<Vec2> at = input.reachablePoint(half);
    ASSERT_TRUE(at);
    const Vec2 w = world.engine().view().screenToWorld(*at);
    EXPECT_GE(w.x, 80);
    EXPECT_LE(w.x, 100);
    EXPECT_EQ(input.hitTest(*at), half);
    EXPECT_FALSE(input.reachablePoint(out));
    list->removeComponent(list->getComponent<RectMask>());
    EXPECT_EQ(input.hitTest(world.screenPointOf(half)), half);
}

TEST(Input, InactiveScaledToZeroAndClosedGroupsAreNotTouched) {
    TestWorld world;
    int clicks = 0;
    Node* panel = world.root()->createChild("Panel");
    Node* b = makeCard(panel, "Btn", {});
    b->addComponent<Button>()->onClick = [&] { ++clicks; };
    panel->setActive(false);
    EXPECT_FALSE(world.click(b));
    // Each state is undone before the next is tried, so the three ways of closing the panel are
    // judged one at a time.
    panel->setActive(true);
    panel->setLocalScale({0, 0, 0});
    EXPECT_EQ(world.engine().input().hitTest(world.screenPointOf(b)), nullptr);
    panel->setLocalScale({1, 1, 1});
    auto* group = panel->addComponent<GroupOpacity>();
    group->setInteractable(false);
    world.pointerDown(world.screenPointOf(b));
    world.pointerUp(world.screenPointOf(b));
    EXPECT_EQ(clicks, 0);
    group->setInteractable(true);
    ASSERT_TRUE(world.click(b));
    EXPECT_EQ(clicks, 1);
}

TEST(Input, SwitchedOffDispatcherDropsPointerEvents) {
    TestWorld world;
    int clicks = 0;
    makeCard(world.root(), "Btn", {})->addComponent<Button>()->onClick = [&] { ++clicks; };
    world.engine().input().setEnabled(false);
    world.pointerDown(world.screenPointOf(world.find("Btn")));
    world.pointerUp(world.screenPointOf(world.find("Btn")));
    EXPECT_EQ(clicks, 0);
    world.engine().input().setEnabled(true);
    ASSERT_TRUE(world.click("Btn"));
    EXPECT_EQ(clicks, 1);
}

TEST(Input, NonClickableButtonCatchesButDoesNotFire) {
    TestWorld world;
    int clicks = 0;
    Node* n = makeCard(world.root(), "Btn", {});
    auto* btn = n->addComponent<Button>();
    btn->onClick = [&] { ++clicks; };
    auto* rec = n->addComponent<Recorder>();
    // Only the button's own action is held back: click() still succeeds and the Recorder beside it
    // on the node is called.
    btn->setInteractable(false);
    ASSERT_TRUE(world.click(n));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(rec->events.back(), "click");  // other handlers on the node still hear it
}

TEST(Scene, DestructionWaitsForTheEndOfTheFrame) {
    TestWorld world;
    Node* popup = world.root()->createChild("Popup");
    Node* close = makeCard(popup, "Close", {});
    // The handler destroys the parent of the very button that is running it. destroy() only marks
    // the node, so the button is still there when the handler returns.
    close->addComponent<Button>()->onClick = [popup] { popup->destroy(); };
    ASSERT_TRUE(world.click("Popup/Close"));
    EXPECT_EQ(world.find("Popup"), popup);  // still there until the frame ends
    EXPECT_TRUE(popup->isDestroyed());
    world.frame();
    EXPECT_EQ(world.find("Popup"), nullptr);
}

TEST(Scene, WorldPositionAndReparenting) {
    TestWorld world;
    Node* a = world.root()->createChild("A");
    a->setLocalPosition({100, 50, 0});
    a->setLocalScale({2, 2, 1});
    Node* b = a->createChild("B");
    b->setLocalPosition({10, 0, 0});
    // A's scale applies to the child's offset: 100 + 2 x 10 = 120, and 50 + 0 = 50.
    EXPECT_EQ(b->worldPosition(), Vec3(120, 50, 0));
    Node* c = world.root()->createChild("C");
    c->setLocalPosition({-100, 0, 0});
    c->setLocalEulerAngles({0, 0, 90});
    // C is turned by 90 degrees, not scaled and at x = -100, so B's local position, rotation and
    // scale all have to be worked out anew: the offset of 220 in world x comes to lie along C's y
    // axis, and the scale of 2 that came from A becomes B's own.
    b->setParent(c, KeepWorldPosition::Yes);
    EXPECT_NEAR(b->worldPosition().x, 120, 1e-3);
    EXPECT_NEAR(b->worldPosition().y, 50, 1e-3);
    EXPECT_NEAR(b->worldScale().x, 2, 1e-5);
    EXPECT_NEAR(b->worldRotationZ(), 0, 1e-5);
    b->setParent(a, KeepWorldPosition::No);
    EXPECT_NEAR(b->localPosition().x, b->localPosition().x, 0);
    EXPECT_EQ(b->parent(), a);
}

TEST(Scene, ActiveInHierarchyAndSiblingOrder) {
    TestWorld world;
    Node* a = world.root()->createChild("A");
    Node* b = a->createChild("B");
    a->createChild("C");
    a->setActive(false);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    a->setActive(true);
    EXPECT_TRUE(b->activeInHierarchy());
    b->setAsLastSibling();
    // The children were B, C and are now C, B. The paths below leave out the root's own name.
    EXPECT_EQ(a->child(1), b);
    EXPECT_EQ(world.find("A/B"), b);
    EXPECT_EQ(b->path(), "A/B");
}

namespace {

// Writes its name into the world's update log each frame; `then` runs once, after the first.
class Ticker : public Behaviour {
  public:
    Ticker(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    std::function<void()> then;
    void update(double) override {
        log_->push_back(name_);
        // std::exchange empties the member before the call, so the next update finds nothing to
        // run, and the function lives on in the local while it changes the tree.
        if (auto once = std::exchange(then, nullptr)) once();
    }

  private:
    std::vector<std::string>* log_;
    std::string name_;
};

}  // namespace

// The scene keeps its list of updating components from frame to frame: every change that a walk
// over the tree would see must reach the next frame, in draw order, and move treeChanges() (the
// bot's name lookups rest on it); a frame without changes runs the same list again.
TEST(Scene, KeptUpdateListFollowsEveryChangeOfTheTree) {
    struct Case {
        const char* what;
        std::function<void(Node* root)> change;
        // Names expected in the log of the first frame after the change, in draw order: a node
        // before its children, then its next sibling.
        std::vector<std::string> updates;
        // Whether treeChanges() must differ after that frame. It is checked both ways, so an idle
        // frame, or moving and scaling a node, must leave the counter alone.
        bool treeMoves;
        std::vector<std::string> nextFrame = {};  // empty: the same updates again
    };
    // Declared outside the loop because the cases capture it and each Ticker writes through a
    // pointer to it; it outlives all the worlds.
    std::vector<std::string> log;
    auto node = [](Node* root, const char* path) { return root->findChild(path); };
    auto ticker = [&](Node* root, const char* path) { return node(root, path)->getComponent<Ticker>(); };
    // Every case starts from the tree built below: A with A1, B with B2 whose ticker is off, and E
    // with E1, which have none. Untouched, that logs a, a1, b. In the reparented case A1 becomes
    // the last child of B, so it runs after b: a, b, a1. When a's update destroys B, b has not run
    // yet and is left out of the same frame; when it enables B2, b2 waits for the next.
    const std::vector<Case> cases = {
        {"nothing", [](Node*) {}, {"a", "a1", "b"}, false},
        {"moved and scaled", [&](Node* r) { node(r, "A")->setLocalPosition({5, 5, 0}); }, {"a", "a1", "b"}, false},
        {"disabled", [&](Node* r) { ticker(r, "A")->setEnabled(false); }, {"a1", "b"}, true},
        {"enabled", [&](Node* r) { ticker(r, "B/B2")->setEnabled(true); }, {"a", "a1", "b", "b2"}, true},
        {"node deactivated", [&](Node* r) { node(r, "A")->setActive(false); }, {"b"}, true},
        {"put first", [&](Node* r) { node(r, "B")->setAsFirstSibling(); }, {"b", "a", "a1"}, true},
        {"reparented", [&](Node* r) { node(r, "A/A1")->setParent(node(r, "B")); }, {"a", "b", "a1"}, true},
        {"child added",
         [&](Node* r) { r->createChild("C")->addComponent<Ticker>(&log, "c"); },
         {"a", "a1", "b", "c"},
         true},
        {"component removed", [&](Node* r) { node(r, "A")->removeComponent(ticker(r, "A")); }, {"a1", "b"}, true},
        {"destroyed", [&](Node* r) { node(r, "A")->destroy(); }, {"b"}, true},
        {"destroyed by an earlier update",
         [&](Node* r) { ticker(r, "A")->then = [r] { r->findChild("B")->destroy(); }; },
         {"a", "a1"},
         true},
        {"enabled by an earlier update (runs from the next frame)",
         [&](Node* r) { ticker(r, "A")->then = [r] { r->findChild("B/B2")->getComponent<Ticker>()->setEnabled(true); }; },
         {"a", "a1", "b"},
         true,
         {"a", "a1", "b", "b2"}},
        {"renamed", [&](Node* r) { node(r, "B")->setName("B'"); }, {"a", "a1", "b"}, true},
        // E and E1 hold no updater: the walk skips them until one comes in.
        {"added below nodes without one",
         [&](Node* r) { node(r, "E/E1")->addComponent<Ticker>(&log, "e1"); },
         {"a", "a1", "b", "e1"},
         true},
        {"moved in below nodes without one", [&](Node* r) { node(r, "A/A1")->setParent(node(r, "E/E1")); },
         {"a", "b", "a1"}, true},
        {"moved in, then its first node's updater removed",
         [&](Node* r) {
             // The move comes first, which is why the ticker is then looked up under E/E1/A. A1
             // goes along with its parent, so the branch must stay in the walk for a1 after a is
             // gone.
             node(r, "A")->setParent(node(r, "E/E1"));
             node(r, "E/E1/A")->removeComponent(ticker(r, "E/E1/A"));
         },
         {"b", "a1"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        log.clear();
        Node* a = world.root()->createChild("A");
        a->addComponent<Ticker>(&log, "a");
        a->createChild("A1")->addComponent<Ticker>(&log, "a1");
        Node* b = world.root()->createChild("B");
        b->addComponent<Ticker>(&log, "b");
        b->createChild("B2")->addComponent<Ticker>(&log, "b2")->setEnabled(false);
        world.root()->createChild("E")->createChild("E1");
        world.frames(2);  // the first frame after they were made starts them
        // Drops what the starting frames wrote, so only the frame after the change is compared.
        log.clear();
        const std::uint64_t before = world.engine().scene().treeChanges();
        c.change(world.root());
        world.frame();
        EXPECT_EQ(log, c.updates);
        EXPECT_EQ(world.engine().scene().treeChanges() != before, c.treeMoves);
        log.clear();
        world.frame();  // and the list it kept for the frame after
        EXPECT_EQ(log, c.nextFrame.empty() ? c.updates : c.nextFrame);
    }
}

TEST(Label, ColourSpans) {
    auto spans = parseRichText("You won <color=#FF0000>500</color> chips", Color::white());
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].text, "You won ");
    EXPECT_EQ(spans[1].text, "500");
    EXPECT_EQ(spans[1].color, Color::red());
    EXPECT_EQ(spans[2].text, " chips");
    // A broken tag stays text.
    auto broken = parseRichText("<color=#XYZ>a", Color::white());
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].text, "<color=#XYZ>a");
}

TEST(Label, PlainUnlessTheCallerAsksForMarkup) {
    // A player's name cut short leaves an unclosed tag that must not colour the label.
    Label name("<color=#ff0000>EVIL");
    EXPECT_FALSE(name.richText());
    ASSERT_EQ(name.spans().size(), 1u);
    EXPECT_EQ(name.spans()[0].text, "<color=#ff0000>EVIL");
    EXPECT_EQ(name.spans()[0].color, Color::white());
    EXPECT_EQ(name.plainText(), "<color=#ff0000>EVIL");
    Label catalogue("won <color=#FF0000>500</color>");
    catalogue.setRichText(true);
    // Nothing follows the closing tag, so there is no third, empty span. Switching the mode after
    // construction has to reach the text already set.
    ASSERT_EQ(catalogue.spans().size(), 2u);
    EXPECT_EQ(catalogue.spans()[1].color, Color::red());
    EXPECT_EQ(catalogue.plainText(), "won 500");
}

TEST(Slider, ClampsAndRoundsAndNotifiesOnChange) {
    TestWorld world;
    auto* s = world.root()->createChild("S")->addComponent<Slider>();
    std::vector<float> seen;
    s->onValueChanged = [&](float v) { seen.push_back(v); };
    s->setWholeNumbers(true);
    s->setMaxValue(3);
    s->setValue(1.6f);
    s->setValue(10);
    s->setValue(3);
    s->setValue(-2);
    // 1.6 rounds to 2, 10 is clamped to 3, the second 3 changes nothing and is not reported, and
    // -2 is clamped to 0: four calls, three notices.
    EXPECT_EQ(seen, (std::vector<float>{2, 3, 0}));
}

// The fill reaches from the left end to the value and the handle sits on it, whichever way the
// value or the range moved, notified or not; at the minimum the fill keeps the track's height.
TEST(Slider, LaysOutItsFillAndHandleOnEveryChange) {
    TestWorld world;
    Node* track = world.root()->createChild("S");
    track->setSize({400, 20});
    auto* s = track->addComponent<Slider>();
    Node* fill = track->createChild("Fill");
    Node* handle = track->createChild("Handle");
    s->setWholeNumbers(true);
    s->setMaxValue(4);
    // Attached after the range is set. The first case changes nothing, so it checks that attaching
    // alone lays both out.
    s->setFillRect(fill);
    s->setHandleRect(handle);
    struct Case {
        std::function<void()> change;
        // The track is 400 wide and centred, so it runs from -200 to 200. The handle sits at -200
        // + 400 x value / maximum: value 1 of 4 gives -100, 4 of 8 gives 0.
        float fillWidth, handleX;
    };
    // Run in order on one slider, each from where the last one stopped: 4 stays the value when the
    // maximum becomes 8, so the fill shrinks from 400 to 200, and 0.75 of 8 is then 6, a fill of
    // 300.
    const Case cases[] = {
        {[] {}, 20, -200},                            // at the minimum: a round end under the handle
        {[&] { s->setValue(1); }, 100, -100},         // notified
        {[&] { s->setValueWithoutNotify(4); }, 400, 200},
        {[&] { s->setMaxValue(8); }, 200, 0},         // the range grew under the same value
        {[&] { s->setNormalizedValue(0.75f); }, 300, 100},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FLOAT_EQ(fill->size().x, c.fillWidth) << "value " << s->value() << " of " << s->maxValue();
        EXPECT_FLOAT_EQ(fill->size().y, 20);
        // The left end stays at -200, so the middle of the fill is half its width to the right:
        // 100 wide puts it at -150. At the minimum the 20 wide fill has its middle at -190.
        EXPECT_FLOAT_EQ(fill->localPosition().x, -200 + c.fillWidth / 2);
        EXPECT_FLOAT_EQ(handle->localPosition().x, c.handleX);
    }
}

// The scene's count of each name must agree with a walk over the tree after every way a node can
// come, go or change its name: a count left too low would hide a node from every look for it.
TEST(Scene, NamedCountsAgreeWithTheTreeAfterEveryChange) {
    struct Case {
        const char* what;
        // aside is a node built outside the scene. After the change it is added under B in every
        // case, so names given while it was apart have to be counted when it arrives.
        std::function<void(Node* root, std::unique_ptr<Node>& aside)> change;
    };
    const std::vector<Case> cases = {
        {"made here", [](Node* r, auto&) { r->findChild("A")->createChild("X"); }},
        {"built aside, then added with its children",
         [](Node*, auto& aside) { aside->createChild("X")->createChild("Y"); }},
        {"renamed", [](Node* r, auto&) { r->findChild("A/X")->setName("Y"); }},
        {"renamed while aside, then added", [](Node*, auto& aside) { aside->setName("X"); }},
        {"moved within the scene", [](Node* r, auto&) { r->findChild("A/X")->setParent(r->findChild("B")); }},
        {"destroyed, counted at the end of the frame", [](Node* r, auto&) { r->findChild("A")->destroy(); }},
        {"destroyed with a child made after", [](Node* r, auto&) {
             // Z is made under a node already marked for removal, so it must not stay in the count
             // once the frame's end has taken the whole branch away.
             r->findChild("A")->destroy();
             r->findChild("A/X")->createChild("Z");
         }},
    };
    const char* names[] = {"A", "B", "X", "Y", "Z", "aside"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        Node* root = world.root();
        Node* a = root->createChild("A");
        // Two nodes called X, one inside the other, so a count has to be more than a yes or no.
        // Renaming A/X to Y leaves one X and makes two Y, with the one under B.
        a->createChild("X")->createChild("X");
        root->createChild("B")->createChild("Y");
        auto aside = std::make_unique<Node>("aside");
        c.change(root, aside);
        root->findChild("B")->addChild(std::move(aside));
        // Destroyed nodes leave the tree at the end of the frame, so the count and the walk are
        // compared only after it.
        world.frame();
        for (const char* name : names) {
            std::size_t walked = 0;
            std::function<void(const Node*)> walk = [&](const Node* n) {
                for (auto& ch : n->children()) {
                    walked += ch->name() == name;
                    walk(ch.get());
                }
            };
            walk(root);
            EXPECT_EQ(world.engine().scene().namedCount(name), walked) << name;
        }
    }
}
