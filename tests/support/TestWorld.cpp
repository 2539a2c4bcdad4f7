/*
 * Runs an engine on test services, with time stepped by frame(), frames() and advance(). The
 * constructor gives the services to the engine and keeps plain pointers to them, which are valid
 * only as long as the engine lives. Input calls are flushed as they are made, so their effects can
 * be checked without a frame. Logging is shared: the first world installs a sink, the newest one
 * receives the lines, and the last to go restores what was there before.
 */
#include "support/TestWorld.h"

#include <cstdio>
#include <functional>

using namespace engine;

TestWorld::TestWorld() : TestWorld(Options{}) {}

namespace {
// Worlds alive, oldest first; log lines go to the newest.
std::vector<TestWorld*>& liveWorlds() {
    static std::vector<TestWorld*> live;
    return live;
}
// Saved by the first world and put back by the last, whatever the order in which worlds are
// destroyed.
Log::Sink gPreviousSink;
LogLevel gPreviousLevel = LogLevel::Info;
}  // namespace

// A frame length of zero or less becomes 1/60 s; with it, advance() would never reach its end.
TestWorld::TestWorld(Options o) : frame_(o.frameSeconds > 0 ? o.frameSeconds : 1.0 / 60.0), echo_(o.echoLevel) {
    // Only the first world swaps the sink. A second swap would save the test sink as the previous
    // one, and the original would be lost.
    if (liveWorlds().empty()) {
        gPreviousLevel = log().level();
        log().setLevel(LogLevel::Debug);
        gPreviousSink = log().setSink([](LogLevel level, std::string_view line) {
            // The newest world is looked up for each line, not captured, so the sink outlives the
            // world that installed it.
            TestWorld* w = liveWorlds().empty() ? nullptr : liveWorlds().back();
            if (w) w->log_.push_back({level, std::string(line)});
            if (!w || level >= w->echo_)
                std::fprintf(stderr, "[%s] %.*s\n", std::string(logLevelName(level)).c_str(),
                             static_cast<int>(line.size()), line.data());
        });
    }
    // Registered before the engine is built, so lines logged during its construction are kept too.
    liveWorlds().push_back(this);
    EngineServices s;
    folders_ = Folders::temporary("testworld");
    // The engine works on the same paths through its own Folders, while folders_ stays here for
    // the destructor to remove.
    s.folders = Folders(folders_.persistentDataPath(), folders_.temporaryCachePath());
    auto prefs = std::make_unique<MemoryPreferences>(std::move(o.preferences));
    // The pointer is taken before the move, which leaves the unique_ptr empty; the services below
    // follow the same order.
    prefs_ = prefs.get();
    s.preferences = std::move(prefs);
    auto phone = std::make_unique<RecordingPhoneBridge>();
    phone_ = phone.get();
    s.phone = std::move(phone);
    auto cameras = std::make_unique<SyntheticCameraSystem>();
    cameras_ = cameras.get();
    s.cameras = std::move(cameras);
    auto audio = std::make_unique<RecordingAudio>();
    audio_ = audio.get();
    s.audio = std::move(audio);
    s.designSize = o.designSize;
    // Web requests in tests only go to servers the test starts; keep failures quick.
    s.web.timeoutSeconds = 10;
    s.web.connectTimeoutSeconds = 5;
    // Pictures decode inside the frame, so a manual clock sees them arrive at a known frame.
    s.pictures.decodeOnWorker = false;
    engine_ = std::make_unique<Engine>(std::move(s));
}

TestWorld::~TestWorld() {
    // The engine goes first, while its folders still exist and this world still receives its log
    // lines.
    engine_.reset();
    folders_.removeAll();
    std::erase(liveWorlds(), this);
    if (liveWorlds().empty()) {
        log().setSink(std::move(gPreviousSink));
        log().setLevel(gPreviousLevel);
    }
}

// Each target is counted from the start, so rounding errors do not add up over many frames. With
// 1/60 s frames, 1.86 s is 111 whole frames to 1.85 and a last one of 0.01 s.
void TestWorld::advance(double seconds) {
    if (seconds <= 0) return;
    const double start = clock().realTime();
    const double end = start + seconds;
    for (long i = 1;; ++i) {
        double target = start + static_cast<double>(i) * frame_;
        // The tolerance keeps a target that rounding left just short of the end from causing one
        // more, tiny frame.
        const bool last = target >= end - 1e-9;
        if (last) target = end;
        engine_->step(target - clock().realTime());
        if (last) break;
    }
}

void TestWorld::frame() {
    engine_->step(frame_);
}

void TestWorld::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

Node* TestWorld::find(std::string_view nameOrPath) const {
    Node* r = engine_->root();
    if (Node* n = r->findChild(nameOrPath)) return n;
    if (nameOrPath.find('/') != std::string_view::npos) {
        // A path that starts below the root: find its first name anywhere, then walk the rest.
        auto slash = nameOrPath.find('/');
        // Several nodes may share the first name, so one without the rest of the path is passed
        // over and the next is tried.
        for (Node* head : findAll(nameOrPath.substr(0, slash)))
            if (Node* n = head->findChild(nameOrPath.substr(slash + 1))) return n;
        return nullptr;
    }
    return r->findDescendant(nameOrPath);
}

std::vector<Node*> TestWorld::findAll(std::string_view name) const {
    std::vector<Node*> out;
    // A parent is listed before its children, and inactive nodes are included. The root itself is
    // never compared.
    std::function<void(Node*)> walk = [&](Node* n) {
        for (auto& c : n->children()) {
            if (c->name() == name) out.push_back(c.get());
            walk(c.get());
        }
    };
    walk(engine_->root());
    return out;
}

Vec2 TestWorld::screenPointOf(const Node* node) const {
    Vec3 w = node->worldPosition();
    return engine_->view().worldToScreen({w.x, w.y});
}

::testing::AssertionResult TestWorld::reach(Node* node, Vec2& point) const {
    if (!node) return ::testing::AssertionFailure() << "no such node";
    if (!node->activeInHierarchy()) return ::testing::AssertionFailure() << node->path() << " is not active";
    if (auto p = engine_->input().reachablePoint(node)) {
        point = *p;
        return ::testing::AssertionSuccess();
    }
    // This hit test only explains the failure: it names whatever lies over the node's centre.
    Node* hit = engine_->input().hitTest(screenPointOf(node));
    if (!hit) return ::testing::AssertionFailure() << "nothing can be touched on " << node->path();
    return ::testing::AssertionFailure() << node->path() << " is covered by " << hit->path();
}

::testing::AssertionResult TestWorld::click(std::string_view nameOrPath) {
    Node* n = find(nameOrPath);
    if (!n) return ::testing::AssertionFailure() << "no node " << nameOrPath;
    return click(n);
}

::testing::AssertionResult TestWorld::click(Node* node) {
    Vec2 p;
    // reach() serves here as the check that gives a reason for failing; tap() gets the node, not
    // this point.
    auto ok = reach(node, p);
    if (!ok) return ok;
    engine_->input().tap(node);
    engine_->input().flush();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestWorld::drag(Node* node, Vec2 by, int steps) {
    Vec2 p;
    auto ok = reach(node, p);
    if (!ok) return ok;
    pointerDown(p);
    if (steps < 1) steps = 1;
    // Moves are evenly spaced and the last lands exactly on the release point: 100 pixels in 5
    // steps stops at 20, 40, 60, 80 and 100.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        pointerMove(p + by * t);
    }
    pointerUp(p + by);
    return ::testing::AssertionSuccess();
}

void TestWorld::pointerDown(Vec2 s) {
    engine_->input().pointerDown(s);
    engine_->input().flush();
}
void TestWorld::pointerMove(Vec2 s) {
    engine_->input().pointerMove(s);
    engine_->input().flush();
}
void TestWorld::pointerUp(Vec2 s) {
    engine_->input().pointerUp(s);
    engine_->input().flush();
}
void TestWorld::backKey() {
    engine_->input().backKey();
    engine_->input().flush();
}
void TestWorld::typeText(const std::string& text) {
    engine_->input().typeText(text);
    engine_->input().flush();
}

bool TestWorld::logContains(std::string_view fragment) const {
    // Lines are searched one at a time, so a fragment cannot match across two of them.
    for (auto& l : log_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
