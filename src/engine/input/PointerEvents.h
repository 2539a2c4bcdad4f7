#pragma once
// Pointer event data and the handler interfaces a component implements to receive them.
// An event goes to the front-most hit node, or to its nearest ancestor that has a handler for
// that kind of event; every component of that node implementing the interface receives it.

#include "engine/core/Math.h"

namespace engine {

class Node;

struct PointerEvent {
    Vec2 position;       // screen pixels, origin top-left, y down
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // movement since the previous event of this press
    Vec2 worldPosition;  // the position in canvas units
    // Input clock (real time, seconds) at the release of a click, or at the event otherwise.
    double clickTime = 0;
    Node* pressNode = nullptr;  // the node that received the press, if any
    bool dragging = false;
};

class PointerEnterHandler {
  public:
    virtual ~PointerEnterHandler() = default;
    // A press began on the node, or a pressed pointer slid onto it.
    virtual void onPointerEnter(const PointerEvent& e) = 0;
};
class PointerExitHandler {
  public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(const PointerEvent& e) = 0;
};
class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    // Sent to the node that received the press, wherever the release happens.
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    // Press and release on the same node without a drag.
    virtual void onPointerClick(const PointerEvent& e) = 0;
};
class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(const PointerEvent& e) = 0;
};
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEvent& e) = 0;
};
class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(const PointerEvent& e) = 0;
};

// Marks a component as a hit-test target: the node then catches pointers even without handlers
// (a dimmed popup background blocks the screen below).
class RaycastTarget {
  public:
    virtual ~RaycastTarget() = default;
    virtual bool raycastTarget() const = 0;
};

}  // namespace engine
