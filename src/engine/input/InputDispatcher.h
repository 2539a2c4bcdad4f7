#pragma once
// Pointer, keys and application events (frame step 1).
//
// Pointer positions are screen pixels (origin top-left, y down); the View maps them to canvas
// units. Events are queued by the platform (or a test) and delivered by flush(), which the frame
// loop calls first in every frame. Hit testing goes front to back over active nodes that have a
// hit-test target (a raycast-target Image, a Button...), inside open groups. Touch semantics:
// pointer enter happens only while pressed (a touch begins on a node or slides onto it).
// A press that moves more than dragThreshold pixels becomes a drag and is no longer a click.
// Switched off, the dispatcher drops every pointer event and cancels a press in progress.

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"
#include "engine/time/Clock.h"

namespace engine {

class Scene;
class TextField;

// Keys that move the caret or delete in the focused text field.
enum class EditKey { Left, Right, Home, End, Delete };

// Maps screen pixels to canvas units: the canvas (designSize, origin at its centre, y up) is
// scaled to fit the window and centred in it.
struct View {
    Vec2 designSize{1280, 720};
    Vec2 windowSize{1280, 720};
    float scale() const;
    Vec2 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec2 world) const;
};

class InputDispatcher {
  public:
    InputDispatcher(Scene& scene, const Clock& clock, View& view)
        : scene_(scene), clock_(clock), view_(view) {}

    // --- queued by the platform or a test ---
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);
    void backKey();
    // Text typed on the keyboard (UTF-8), backspace and return, for the focused text field.
    void typeText(std::string utf8);
    void backspace();
    void returnKey();
    // The input method's text being composed (empty when the composition ends).
    void composeText(std::string utf8);
    void editKey(EditKey key);
    void applicationFocus(bool focused);
    void applicationPause(bool paused);
    void applicationQuit();

    // Frame step 1: delivers everything queued, in order. Input clock = real time of the frame.
    void flush();
    bool hasQueued() const { return !queue_.empty(); }

    // --- switch ---
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

    float dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(float pixels) { dragThreshold_ = pixels; }

    // The node a pointer at this screen position would hit (the front-most target), or nullptr.
    Node* hitTest(Vec2 screen) const;
    // Where a finger reaches the node: the first screen point, centre first and then spots spread
    // over its rectangle, that hits the node or one of its children. Nothing when it is covered
    // everywhere, inactive or not a target. Tests, bots and the automation file all tap here.
    std::optional<Vec2> reachablePoint(const Node* node) const;
    // A finger's tap on the node: queues a press and a release at reachablePoint(node); false,
    // with nothing queued, when no point reaches it.
    bool tap(const Node* node);
    bool isPressed() const { return pressed_; }
    Node* pressedNode() const { return pressHit_.get(); }
    bool isDragging() const { return dragging_; }

    // Keyboard focus: the text field that receives typed text.
    TextField* focusedField() const;
    void setFocusedField(TextField* field);

    Signal<> onBack;
    Signal<bool> onFocus;
    Signal<bool> onPause;
    Signal<> onQuit;

  private:
    enum class Kind { Down, Move, Up, Back, Text, Backspace, Return, Compose, Edit, Focus, Pause, Quit };
    struct Event {
        Kind kind;
        Vec2 pos;
        std::string text;
        bool flag = false;
        EditKey key = EditKey::Left;
    };
    void deliver(const Event& e);
    void down(Vec2 pos);
    void move(Vec2 pos);
    void up(Vec2 pos);
    void cancelPress();
    void endPress(const PointerEvent& pe);
    PointerEvent makeEvent(Vec2 pos) const;
    void enter(Node* hit, const PointerEvent& pe);

    Scene& scene_;
    const Clock& clock_;
    View& view_;
    std::deque<Event> queue_;
    bool enabled_ = true;
    float dragThreshold_ = 10;
    bool pressed_ = false;
    bool dragging_ = false;
    Vec2 pressPos_{}, lastPos_{};
    struct Hit {
        Node* node = nullptr;  // front-most target under the pointer
        bool deliver = false;  // false inside a non-interactable group: blocked, no events
    };
    Hit hit(Vec2 screen) const;
    // The same for each point (at most 64), in one walk over the scene.
    std::vector<Hit> hits(const std::vector<Vec2>& screens) const;
    NodeRef pressHit_;     // the node hit by the press
    NodeRef downTarget_;   // got onPointerDown; gets onPointerUp
    NodeRef clickTarget_;  // a release over the same click handler is a click
    NodeRef dragTarget_;   // the node with drag handlers
    NodeRef entered_;      // the enter handler the pressed pointer is over
    NodeRef focusedNode_;
    TextField* focused_ = nullptr;
};

}  // namespace engine
