// Widgets, behaviours, templates, draw order and the services around them.

#include <gtest/gtest.h>

#include <chrono>

#include "engine/FrameLoop.h"
#include "engine/scene/ToastView.h"
#include "engine/scene/Widgets.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Writes its lifecycle calls, in order, into a vector the test owns, and counts updates apart from
// them so that a trace does not depend on how many frames ran. The vector has to outlive the node,
// because onDestroy still writes to it.
class Counter : public Behaviour {
  public:
    explicit Counter(std::vector<std::string>* t) : trace(t) {}
    std::vector<std::string>* trace;
    int updates = 0;
    void awake() override { trace->push_back("awake"); }
    void onEnable() override { trace->push_back("enable"); }
    void onDisable() override { trace->push_back("disable"); }
    void start() override { trace->push_back("start"); }
    void update(double) override { ++updates; }
    void onDestroy() override { trace->push_back("destroy"); }
};

// Closing destroys the popup's own node, and with it the title and the button whose click asked
// for it.
class Popup : public Behaviour {
  public:
    Label* title = nullptr;
    void close() { node()->destroy(); }
};

// The builder hangs the subtree under the given parent and returns the component, not the root
// node, so a caller of instantiate gets a typed handle and reaches the node through node().
Template<Popup> popupTemplate{[](Node* parent) {
    Node* root = parent->createChild("Popup");
    root->setSize({600, 400});
    root->addComponent<Image>();
    auto* ui = root->addComponent<Popup>();
    ui->title = root->createChild("Title")->addComponent<Label>("Hello");
    Node* close = root->createChild("CloseBtn");
    // Positions are centre to centre: in a 600 x 400 panel the 60 x 60 button spans x 220 to 280
    // and y 120 to 180, inside the edges at 300 and 200.
    close->setLocalPosition({250, 150, 0});
    close->setSize({60, 60});
    close->addComponent<Image>();
    // The raw pointer is captured by value. The button lives in the popup's own subtree, so both
    // go in the same destroy.
    close->addComponent<Button>()->onClick = [ui] { ui->close(); };
    return ui;
}};

// The count lives in the test, one integer for each instance, so two nodes can be told apart
// without asking the components.
class Enter : public Component, public PointerEnterHandler {
  public:
    int* count;
    explicit Enter(int* c) : count(c) {}
    void onPointerEnter(const PointerEvent&) override { ++*count; }
};

}  // namespace

TEST(Behaviour, LifecycleAndUpdatesStartOnTheNextFrame) {
    std::vector<std::string> trace;
    TestWorld world;
    Node* n = world.root()->createChild("N");
    // Made between frames: awake and enable at once, start and update on the next frame.
    auto* c = n->addComponent<Counter>(&trace);
    EXPECT_EQ(trace, (std::vector<std::string>{"awake", "enable"}));
    EXPECT_EQ(c->updates, 0);
    // Emptied here so that the list at the end of the test covers just the calls from the first
    // frame onwards.
    trace.clear();
    world.frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
    EXPECT_EQ(c->updates, 1);
    n->setActive(false);
    // Switching the node off calls onDisable, and the three frames that follow add no update.
    world.frames(3);
    EXPECT_EQ(c->updates, 1);
    n->setActive(true);
    // Enabling again gives one more update but no second start: the final trace holds "start"
    // once, although "enable" comes again.
    world.frame();
    EXPECT_EQ(c->updates, 2);
    // Destroying an active node disables it first, hence the closing pair "disable", "destroy".
    n->destroy();
    world.frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "disable", "enable", "disable", "destroy"}));
}

TEST(Behaviour, ComponentMadeDuringAFrameWaitsForTheNext) {
    std::vector<std::string> trace;  // outlives the world, whose nodes write to it when destroyed
    TestWorld world;
    Node* n = world.root()->createChild("N");
    Counter* made = nullptr;
    // With a delay of 0 the call still waits for the next frame, so the component is born while
    // that frame runs. It gets no update in the frame that made it and its first one in the frame
    // after.
    n->invoke("make", 0, [&] { made = n->createChild("Late")->addComponent<Counter>(&trace); });
    world.frame();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->updates, 0);
    world.frame();
    EXPECT_EQ(made->updates, 1);
}

TEST(Template, MakesASubtreeAndThePopupClosesItself) {
    TestWorld world;
    Node* screen = world.root()->createChild("Dashboard");
    screen->setSize({1280, 720});
    Popup* p = popupTemplate.instantiate(screen);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->title->text(), "Hello");
    EXPECT_EQ(world.find("Dashboard/Popup/Title"), p->title->node());
    // The path may start below the root: the popup hangs under Dashboard, yet "Popup/CloseBtn"
    // finds the button. The click runs onClick, which destroys the popup, and after one more frame
    // the lookup gives null.
    ASSERT_TRUE(world.click("Popup/CloseBtn"));
    world.frame();
    EXPECT_EQ(world.find("Popup"), nullptr);
}

TEST(Scene, DrawOrderSkipsHiddenSubtreesAndMultipliesGroupAlpha) {
    TestWorld world;
    Node* a = world.root()->createChild("A");
    a->addComponent<GroupOpacity>()->setAlpha(0.5f);
    Node* a1 = a->createChild("A1");
    // Opacity multiplies down the tree: 0.5 on A times 0.5 on A1 gives the 0.25 expected for A1,
    // while C, outside the group, stays at 1.
    a1->addComponent<GroupOpacity>()->setAlpha(0.5f);
    a->createChild("A2")->setActive(false);
    Node* b = world.root()->createChild("B");
    // A scale of zero hides a node much as switching it off does: neither B nor its child B1 is
    // visited, though both are active.
    b->setLocalScale({0, 0, 0});
    b->createChild("B1");
    Node* c = world.root()->createChild("C");
    c->setLocalPosition({10, 20, 0});
    std::vector<std::pair<std::string, float>> seen;
    Vec3 cWorld;
    world.engine().scene().visitDrawOrder([&](const DrawItem& item) {
        seen.emplace_back(item.node->name(), item.alpha);
        // The matrix is copied out during the visit. C hangs directly under the root, so its world
        // translation equals its local position.
        if (item.node == c) cWorld = item.world.translation();
    });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, float>>{
                        {"Root", 1}, {"A", 0.5f}, {"A1", 0.25f}, {"C", 1}}));
    EXPECT_EQ(cWorld, Vec3(10, 20, 0));
}

TEST(Input, EnterOnPressAndWhenSlidingOntoANodeButNotOnHover) {
    TestWorld world;
    int enterA = 0, enterB = 0;
    Node* a = world.root()->createChild("A");
    a->setLocalPosition({-100, 0, 0});
    a->addComponent<Image>();
    a->addComponent<Enter>(&enterA);
    Node* b = world.root()->createChild("B");
    b->setLocalPosition({100, 0, 0});
    b->addComponent<Image>();
    b->addComponent<Enter>(&enterB);
    world.pointerMove(world.screenPointOf(a));  // hover: nothing
    EXPECT_EQ(enterA, 0);
    world.pointerDown(world.screenPointOf(a));
    EXPECT_EQ(enterA, 1);
    // The pointer is still held down, which is what makes this move count as entering B. The same
    // kind of move before the press counted nothing.
    world.pointerMove(world.screenPointOf(b));
    EXPECT_EQ(enterB, 1);
    world.pointerUp(world.screenPointOf(b));
    // A was entered once, by the press: neither sliding away nor letting go over B adds to it.
    EXPECT_EQ(enterA, 1);
}

TEST(Input, BackKeyAndApplicationSignals) {
    TestWorld world;
    int back = 0;
    std::vector<bool> focus;
    world.engine().input().onBack.connect([&] { ++back; });
    world.engine().input().onFocus.connect([&](bool f) { focus.push_back(f); });
    world.backKey();
    world.engine().input().applicationFocus(false);
    world.engine().input().applicationFocus(true);
    // Focus is lost and regained without a frame between. Both changes must arrive, in this order,
    // and not be merged into the final state.
    world.frame();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

TEST(TextField, FocusTypeAndEndEdit) {
    TestWorld world;
    Node* n = world.root()->createChild("Code");
    n->setSize({300, 60});
    auto* field = n->addComponent<TextField>();
    field->setHint("Enter code");
    // Seven characters are typed below, so the last is dropped: "ABC1234" becomes "ABC123".
    // Backspace then leaves "ABC12", the text the end of the edit reports.
    field->setCharacterLimit(6);
    std::vector<std::string> ended;
    field->onEndEdit = [&](const std::string& t) { ended.push_back(t); };
    // The hint is shown through the same label as the text, while the field is empty.
    EXPECT_EQ(field->textLabel()->text(), "Enter code");
    ASSERT_TRUE(world.click(n));
    EXPECT_TRUE(field->focused());
    world.typeText("ABC1234");
    EXPECT_EQ(field->text(), "ABC123");
    world.engine().input().backspace();
    world.engine().input().returnKey();
    // No frame runs in this test after the keys, so the input is flushed before the results are
    // read.
    world.engine().input().flush();
    EXPECT_EQ(ended, (std::vector<std::string>{"ABC12"}));
    EXPECT_FALSE(field->focused());
    // A press elsewhere also ends the edit.
    ASSERT_TRUE(world.click(n));
    // A point by the corner of the screen, far outside the 300 x 60 field at the centre. The press
    // takes the focus away, and that ends the edit for the second time.
    world.pointerDown({5, 5});
    world.pointerUp({5, 5});
    EXPECT_EQ(ended.size(), 2u);
}

TEST(Dropdown, ClickOpensTheListAndARowPicksIt) {
    TestWorld world;
    Node* n = world.root()->createChild("Lang");
    n->setSize({200, 50});
    auto* dd = n->addComponent<Dropdown>();
    dd->setOptions({"English", "Panjabi", "Hindi"});
    int picked = -1;
    dd->onValueChanged = [&](int v) { picked = v; };
    EXPECT_EQ(dd->captionLabel()->text(), "English");
    ASSERT_TRUE(world.click(n));
    EXPECT_TRUE(dd->expanded());
    // Rows are named by index from 0, so "Item 2" is the third option, Hindi, and the callback
    // gets that same 2.
    ASSERT_TRUE(world.click("Lang/List/Item 2"));
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(dd->captionLabel()->text(), "Hindi");
    // The list's nodes are looked up after a frame, when the closed list has left the tree.
    world.frame();
    EXPECT_FALSE(dd->expanded());
    EXPECT_EQ(world.find("Lang/List"), nullptr);
    // There are three options, so 9 is out of range: the value stays at 2 and is not clamped to
    // the last index or reset.
    dd->setValue(9);
    EXPECT_EQ(dd->value(), 2);
}

TEST(ScrollView, NormalisedPositionPlacesTheContentAndDragScrolls) {
    TestWorld world;
    Node* n = world.root()->createChild("Scroll");
    n->setSize({400, 300});
    auto* sv = n->addComponent<ScrollView>();
    sv->setContentSize({400, 900});
    // 1 is the top and 0 the bottom. The content overhangs the viewport by 900 - 300 = 600, and
    // since positions run between centres, half of that, 300, is the offset at either end.
    EXPECT_FLOAT_EQ(sv->verticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(sv->content()->localPosition().y, -300);  // top edges meet
    sv->setVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(sv->content()->localPosition().y, 300);  // bottom edges meet
    sv->setVerticalNormalizedPosition(1);
    ASSERT_TRUE(world.drag(n, {0, -60}, 6));  // finger moves up: content scrolls towards the end
    // A drag of 60 out of the 600 that can scroll moves the position by 0.1, from 1 to 0.9. The
    // tolerance leaves room for rounding over the six steps.
    EXPECT_NEAR(sv->verticalNormalizedPosition(), 1 - 60.0f / 600.0f, 1e-4);
    // Values beyond the range are clamped, here from 5 to 1.
    sv->setVerticalNormalizedPosition(5);
    EXPECT_FLOAT_EQ(sv->verticalNormalizedPosition(), 1);
}

TEST(RecyclingList, KeepsOnlyVisibleRowsAndFillsThemByIndex) {
    TestWorld world;
    Node* n = world.root()->createChild("List");
    n->setSize({400, 300});
    auto* list = n->addComponent<RecyclingList>();
    int made = 0;
    list->makeItem = [&](Node* parent) {
        ++made;
        Node* row = parent->createChild("Row");
        row->addComponent<Label>();
        return row;
    };
    // Rows are reused for other indices, so fill has to overwrite whatever the previous index left
    // in the row. It relies on the label that makeItem added.
    list->fill = [](Node* row, int index) {
        row->getComponent<Label>()->setText("row " + std::to_string(index));
    };
    list->setItemHeight(100);
    list->setItemCount(1000);
    EXPECT_EQ(made, 4);  // 3 rows in view, one more for the partial row
    ASSERT_NE(list->itemFor(0), nullptr);
    EXPECT_EQ(list->itemFor(0)->getComponent<Label>()->text(), "row 0");
    // The jump reuses the four existing rows: index 500 gets one of them, index 0 no longer has
    // any, and makeItem is not called again.
    list->scrollTo(500);
    Node* row = list->itemFor(500);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getComponent<Label>()->text(), "row 500");
    EXPECT_EQ(list->itemFor(0), nullptr);
    EXPECT_EQ(made, 4);
    // The row of index 500 lies at the top of the viewport.
    EXPECT_NEAR(row->worldPosition().y, 150 - 50, 1e-2);
}

TEST(RecyclingList, RowsOutOfViewAreOffAndNewTemplatesReplaceTheOldRows) {
    TestWorld world;
    Node* n = world.root()->createChild("List");
    n->setSize({400, 300});
    auto* list = n->addComponent<RecyclingList>();
    std::string kind = "A";
    // The kind is captured by reference, so rows made after it changes carry the new name. No fill
    // is set: the list has to work without one.
    list->makeItem = [&](Node* parent) { return parent->createChild("Row" + kind); };
    list->setItemHeight(100);
    list->setItemCount(10);
    // Three rows fill the view exactly: the fourth, kept for a partial row, lies below it.
    int active = 0;
    for (const auto& row : n->findChild("Content")->children()) active += row->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 3);
    EXPECT_EQ(list->liveItems(), 4u);
    list->setItemCount(2);
    // Index 2 no longer exists with two items. Either answer is accepted: no row for it, or a
    // spare row that is switched off.
    EXPECT_FALSE(list->itemFor(2) && list->itemFor(2)->activeSelf());
    kind = "B";
    // Drops the pooled rows so that the next count builds new ones through makeItem instead of
    // reusing those of kind A.
    list->clearItems();
    list->setItemCount(5);
    world.frame();
    EXPECT_EQ(n->findChild("Content")->findChild("RowA"), nullptr);
    // Five items still need just four rows, and the search counts the inactive spare as well.
    EXPECT_EQ(world.findAll("RowB").size(), 4u);
}

TEST(ParticleEmitter, EmitsAndFadesOut) {
    TestWorld world;
    auto* fx = world.root()->createChild("chipsBlast")->addComponent<ParticleEmitter>();
    fx->lifetime = 0.5f;
    fx->emit(100);
    EXPECT_EQ(fx->particles().size(), 100u);
    // The total counts what was ever emitted, while particles() holds those still alive. They
    // agree here because no time has passed.
    EXPECT_EQ(fx->emittedTotal(), 100u);
    world.advance(0.25);
    EXPECT_GT(fx->particles().size(), 0u);
    // 0.25 + 0.3 = 0.55 seconds, past the lifetime of 0.5, so none may be left.
    world.advance(0.3);
    EXPECT_EQ(fx->particles().size(), 0u);
}

TEST(SoundSource, PlaysFromStartStopsAndMutes) {
    TestWorld world;
    auto* s = world.root()->createChild("BgSfx")->addComponent<SoundSource>();
    s->setClip({"Sounds/music", 0});
    s->setLoop(true);
    s->play();
    EXPECT_TRUE(s->isPlaying());
    s->setMute(true);
    EXPECT_TRUE(s->isPlaying());  // muted, still running
    ASSERT_EQ(world.audio().plays.size(), 1u);
    // Muting changes the volume of the voice that is already running: there is still one play, now
    // at 0.
    EXPECT_FLOAT_EQ(world.audio().plays[0].volume, 0);
    s->play();  // from the start: the old voice stops
    EXPECT_EQ(world.audio().plays.size(), 2u);
    EXPECT_EQ(world.audio().stops.size(), 1u);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    auto* click = world.root()->createChild("Sfx")->addComponent<SoundSource>();
    click->setClip({"Sounds/click", 0.2});
    click->play();
    // The clip lasts 0.2 seconds and does not loop, so after 0.3 the source reports that it has
    // ended without a call to stop.
    world.advance(0.3);
    EXPECT_FALSE(click->isPlaying());
}

TEST(Camera, StreamsUpdateEachFrameWhilePlaying) {
    TestWorld world;
    world.cameras().setDevices({{"Front", true}, {"Back", false}});
    auto devices = world.engine().cameras().devices();
    ASSERT_EQ(devices.size(), 2u);
    auto stream = world.engine().cameras().open(devices[1].name, 1280, 720, 30);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(world.cameras().opened(), (std::vector<std::string>{"Back"}));
    const auto v0 = stream->picture()->version();
    world.frame();
    // The version tells whether the picture changed. An opened stream that was not started stays
    // at its first version, and once playing it gains one for each frame.
    EXPECT_EQ(stream->picture()->version(), v0);
    stream->play();
    world.frames(2);
    EXPECT_EQ(stream->picture()->version(), v0 + 2);
    EXPECT_EQ(world.engine().cameras().open("None", 1280, 720, 30), nullptr);
    stream.reset();
    world.frame();  // the stream left the system's list when it was released

    // The desktop system lists whatever /dev/video* holds (usually nothing here) and refuses names it lacks.
    auto desktop = makeDesktopCameraSystem();
    // On a machine without cameras the loop has no rounds, so the test passes there too.
    for (auto& d : desktop->devices()) EXPECT_FALSE(d.name.empty());
    EXPECT_EQ(desktop->open("no such camera", 1280, 720, 30), nullptr);
}

TEST(Sprite, CatalogReadsPngSizeAndJpegHeaders) {
    // A PNG header of 3 x 2 pixels.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                     'I',  'H', 'D', 'R', 0,    0,    0,    3,    0, 0, 0, 2};
    auto s = Sprite::encoded("avatar", png);
    // The bytes end right after the header's dimensions, so the size has to be found without any
    // pixel data.
    EXPECT_EQ(s->size(), Vec2(3, 2));
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20, 0x03};
    EXPECT_EQ(pictureSize(jpeg), Vec2(32, 16));
    // Bytes of no known format give an empty optional, not a size of zero.
    EXPECT_FALSE(pictureSize({1, 2, 3}).has_value());
}

TEST(FrameLoop, StepsAtMostSixtyFramesASecond) {
    TestWorld world;
    const auto begin = std::chrono::steady_clock::now();
    long frames = runFrameLoop(world.engine(), {.maxFps = 60, .maxFrameSeconds = 0.25, .stop = [&] {
                                                    return std::chrono::steady_clock::now() - begin >
                                                           std::chrono::milliseconds(500);
                                                }});
    EXPECT_GE(frames, 15);
    // Half a second at 60 frames a second is 30 frames, and 32 allows for the edges. The lower
    // bound of 15 is loose so that a busy machine does not fail the test.
    EXPECT_LE(frames, 32);
    EXPECT_NEAR(world.clock().realTime(), 0.5, 0.1);
}

TEST(ScrollView, RowsOutsideTheViewportCannotBeTouched) {
    TestWorld world;
    Node* n = world.root()->createChild("Scroll");
    n->setSize({400, 200});
    auto* sv = n->addComponent<ScrollView>();
    sv->setContentSize({400, 1000});
    int clicks = 0;
    Node* row = sv->content()->createChild("FarRow");
    row->setLocalPosition({0, 500 - 350, 0});  // 350 below the content's top: under the viewport
    row->setSize({400, 100});
    row->addComponent<Image>();
    row->addComponent<Button>()->onClick = [&] { ++clicks; };
    // The content starts 400 below the viewport's centre, which puts the row's centre at 150 - 400
    // = -250 and its top at -200, while the viewport ends at -100. The click must find nothing to
    // press.
    EXPECT_FALSE(world.click(row));
    // 1000 - 200 = 800 can scroll. Moving by 250 lifts the row's centre from -250 to 0, the middle
    // of the viewport.
    sv->setVerticalNormalizedPosition(1 - 250.f / 800.f);  // scroll by 250: the row comes into view
    ASSERT_TRUE(world.click(row));
    EXPECT_EQ(clicks, 1);
}

TEST(TestWorld, ARestartedWorldKeepsPreferencesAndWorldsMayOverlap) {
    auto first = std::make_unique<TestWorld>();
    first->prefs().setInt("showCount", 5);
    first->prefs().save();
    TestWorld second({.preferences = first->prefs().values()});
    EXPECT_EQ(Engine::current(), &second.engine());
    // Destroying the older world must not clear the current engine, which by now belongs to the
    // second one, nor cut off the second one's log capture.
    first.reset();  // the older world goes first
    EXPECT_EQ(Engine::current(), &second.engine());
    EXPECT_EQ(second.prefs().getInt("showCount"), 5);
    log().info("still captured");
    EXPECT_TRUE(second.logContains("still captured"));
}

TEST(ToastView, ADesktopToastIsDrawnInFrontTakesNoTouchesAndFadesAfterItsTime) {
    TestWorld world;
    int clicks = 0;
    Node* button = world.root()->createChild("Under");
    // The button fills the whole 1280 x 720 screen, so it lies under the toast wherever that is
    // placed.
    button->setSize({1280, 720});
    button->addComponent<Image>();
    button->addComponent<Button>()->onClick = [&] { ++clicks; };
    DesktopPhoneBridge bridge(world.folders().persistentDataPath().string(), "Cardgame", "1.0.0");
    bridge.toastShower = [&](const std::string& text, int code) {
        showToastView(world.root(), text, code == 1 ? kToastLongSeconds : kToastShortSeconds);
    };
    bridge.showToast("first", 0);
    bridge.showToast("second", 0);  // replaces the first
    world.frame();
    ASSERT_EQ(world.findAll("Toast").size(), 1u);
    EXPECT_EQ(world.findComponent<Label>("Toast/text")->text(), "second");
    // Children are drawn in order, so the last child of the root is in front.
    EXPECT_EQ(world.root()->children().back()->name(), "Toast");
    // A press on the toast reaches what is under it.
    EXPECT_FALSE(world.click(world.find("Toast")));
    world.pointerDown(world.screenPointOf(world.find("Toast")));
    world.pointerUp(world.screenPointOf(world.find("Toast")));
    EXPECT_EQ(clicks, 1);
    // Checked 0.1 seconds before the time is up and, after the next step, about 0.1 seconds past
    // it.
    world.advance(kToastShortSeconds - 0.1);
    EXPECT_NE(world.find("Toast"), nullptr);
    world.advance(0.2);
    EXPECT_EQ(world.find("Toast"), nullptr);
}
