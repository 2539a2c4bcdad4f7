#pragma once
// The test world: an engine on a manual clock, in-memory preferences, the recording phone bridge,
// synthetic cameras, silent audio and fresh temporary folders (removed afterwards).
//
//   TestWorld world;
//   auto* button = world.root()->createChild("PlayBtn");
//   button->addComponent<engine::Button>()->onClick = [&] { ... };
//   EXPECT_TRUE(world.click("PlayBtn"));   // through the real input path
//   world.advance(1.86);                   // frames of 1/60 s, the last one shorter: lands on 1.86
//
// Clicks and drags are delivered at once at the current clock time (no frame passes), so press
// times are exact: click, advance(0.39), click gives clicks 0.39 s apart on the input clock.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

class TestWorld {
  public:
    struct Options {
        double frameSeconds = 1.0 / 60.0;
        engine::Vec2 designSize{1280, 720};
        // Preferences the store starts with (a "restart": pass the values of an earlier world).
        std::map<std::string, engine::Preferences::Value> preferences;
        // Log lines at this level and above also go to standard error.
        engine::LogLevel echoLevel = engine::LogLevel::Warn;
    };

    TestWorld();
    explicit TestWorld(Options options);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::Clock& clock() { return engine_->clock(); }
    engine::Node* root() { return engine_->root(); }
    engine::MemoryPreferences& prefs() { return *prefs_; }
    engine::RecordingPhoneBridge& phone() { return *phone_; }
    engine::SyntheticCameraSystem& cameras() { return *cameras_; }
    engine::RecordingAudio& audio() { return *audio_; }
    engine::Folders& folders() { return engine_->folders(); }
    double frameSeconds() const { return frame_; }

    // Steps frames of frameSeconds until exactly `seconds` of real time have passed; the last
    // frame is shorter when the total is not a whole number of frames.
    void advance(double seconds);
    // One frame of frameSeconds.
    void frame();
    void frames(int count);

    // A node by path from the root ("Dashboard/PlayBtn"), else the first node of that name
    // anywhere (depth first).
    engine::Node* find(std::string_view nameOrPath) const;
    template <class T>
    T* findComponent(std::string_view nameOrPath) const {
        engine::Node* n = find(nameOrPath);
        return n ? n->getComponent<T>() : nullptr;
    }
    // Every node of that name, depth first.
    std::vector<engine::Node*> findAll(std::string_view name) const;

    // The screen point at the centre of the node's rectangle.
    engine::Vec2 screenPointOf(const engine::Node* node) const;
    // Press and release through the input dispatcher where a finger reaches the node (its centre
    // when that is free: InputDispatcher::reachablePoint). Fails when the node is missing or
    // nothing of it can be touched (covered, inactive, not a target).
    ::testing::AssertionResult click(std::string_view nameOrPath);
    ::testing::AssertionResult click(engine::Node* node);
    // Press where the node is reached, move by `by` screen pixels in `steps` moves, release.
    ::testing::AssertionResult drag(engine::Node* node, engine::Vec2 by, int steps = 5);
    // Raw pointer input, delivered at once.
    void pointerDown(engine::Vec2 screen);
    void pointerMove(engine::Vec2 screen);
    void pointerUp(engine::Vec2 screen);
    void backKey();
    void typeText(const std::string& text);

    struct LogLine {
        engine::LogLevel level;
        std::string text;
    };
    const std::vector<LogLine>& logLines() const { return log_; }
    bool logContains(std::string_view fragment) const;
    void clearLog() { log_.clear(); }

  private:
    // The point a click on the node presses, or why there is none.
    ::testing::AssertionResult reach(engine::Node* node, engine::Vec2& point) const;
    double frame_;
    engine::MemoryPreferences* prefs_ = nullptr;
    engine::RecordingPhoneBridge* phone_ = nullptr;
    engine::SyntheticCameraSystem* cameras_ = nullptr;
    engine::RecordingAudio* audio_ = nullptr;
    std::unique_ptr<engine::Engine> engine_;
    engine::Folders folders_;
    std::vector<LogLine> log_;
    engine::LogLevel echo_;
};
