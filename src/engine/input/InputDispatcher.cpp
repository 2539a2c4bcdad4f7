/*
 * Queues pointer, key and application events and delivers them in order when flush() runs. A
 * pointer event is hit-tested against the scene tree, and the nearest node at or above the hit
 * with a fitting handler receives it. down() picks the targets of a press, move() and up() reuse
 * them, and endPress() forgets them. Text and editing keys go to the focused field instead. Nodes
 * remembered between events are looked up again through their references at each use, since
 * handlers may change the scene in between.
 */
#include "engine/input/InputDispatcher.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <vector>
#include <type_traits>

#include "engine/scene/GroupOpacity.h"
#include "engine/scene/RectMask.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextField.h"

namespace engine {

// --- View ---

float View::scale() const {
    // Without a usable design size world units equal pixels, and the division below is avoided.
    if (designSize.x <= 0 || designSize.y <= 0) return 1;
    // The smaller ratio fits the whole design area in the window: 1920x1080 for a 1000x1000 design
    // gives 1.08.
    return std::min(windowSize.x / designSize.x, windowSize.y / designSize.y);
}

// World coordinates start at the window's centre with y up, while screen y runs down. In an
// 800x600 window at scale 2, (600, 100) becomes (100, 100).
Vec2 View::screenToWorld(Vec2 p) const {
    const float s = scale();
    return {(p.x - windowSize.x / 2) / s, (windowSize.y / 2 - p.y) / s};
}

Vec2 View::worldToScreen(Vec2 w) const {
    const float s = scale();
    return {windowSize.x / 2 + w.x * s, windowSize.y / 2 - w.y * s};
}

namespace {

// What a component is to the hit test, cast once per component (Component::inputKinds).
enum InputKind : std::uint8_t {
    // Set in every computed value, so a component of no interest is cached as nonzero and not cast
    // again.
    kKnown = 1,
    kRaycastTarget = 2,  // its raycastTarget() decides, whatever handlers it also has
    kHandler = 4,        // a pointer or drag handler
    kGroup = 8,
    kMask = 16,
};

std::uint8_t inputKinds(const Component& c) {
    // A reference into the component's own cache; 0 means not worked out yet.
    std::uint8_t& kinds = c.inputKinds();
    if (kinds) return kinds;
    const Component* p = &c;
    kinds = kKnown;
    if (dynamic_cast<const RaycastTarget*>(p)) kinds |= kRaycastTarget;
    if (dynamic_cast<const PointerClickHandler*>(p) || dynamic_cast<const PointerDownHandler*>(p) ||
        dynamic_cast<const PointerEnterHandler*>(p) || dynamic_cast<const BeginDragHandler*>(p) ||
        dynamic_cast<const DragHandler*>(p) || dynamic_cast<const EndDragHandler*>(p))
        kinds |= kHandler;
    if (dynamic_cast<const GroupOpacity*>(p)) kinds |= kGroup;
    if (dynamic_cast<const RectMask*>(p)) kinds |= kMask;
    return kinds;
}

// What the walk needs of one node: its first group and first mask (enabled or not, as
// getComponent finds them), and whether it takes touches.
struct NodeInput {
    GroupOpacity* group = nullptr;
    RectMask* mask = nullptr;
    bool target = false;
};

NodeInput nodeInput(const Node& n) {
    NodeInput in;
    for (auto& c : n.components()) {
        const std::uint8_t kinds = inputKinds(*c);
        if ((kinds & kGroup) && !in.group) in.group = static_cast<GroupOpacity*>(c.get());
        if ((kinds & kMask) && !in.mask) in.mask = static_cast<RectMask*>(c.get());
        // The group and mask are recorded before this check even when disabled, so hitWalk() has
        // to test enabled() itself. The loop also goes on after a target is found, as a group or
        // mask may still follow.
        if (in.target || !c->enabled()) continue;
        // A false answer here is no veto: a later enabled component can still make the node a
        // target.
        if (kinds & kRaycastTarget)
            in.target = dynamic_cast<RaycastTarget*>(c.get())->raycastTarget();
        else
            in.target = kinds & kHandler;
    }
    return in;
}

// One walk answers for several points at once (reachablePoint tries up to 35 spots of a card):
// the matrices and the component checks are the walk's cost, the point tests are cheap.
struct PointHit {
    Node* node = nullptr;
    // False when a group above, or on the node, is not interactable. The node still covers what
    // lies behind it, but gets no events.
    bool deliver = false;
};

struct HitState {
    // Limited by the 64-bit `live` mask, which has one bit for each point.
    std::vector<Vec2> world;     // at most 64
    std::vector<PointHit> best;  // for each point
};

// The rectangle is centred on the node's origin and includes its edges. Testing in local space
// lets rotation and scale drop out, so size is used unscaled.
bool inside(const Mat4& inverse, Vec2 world, Vec2 size) {
    const Vec3 local = inverse.transformPoint({world.x, world.y, 0});
    return local.x >= -size.x / 2 && local.x <= size.x / 2 && local.y >= -size.y / 2 && local.y <= size.y / 2;
}

// `live`: the points still inside every mask above (bit i for point i).
void hitWalk(Node* n, const Mat4& parentWorld, bool interactable, std::uint64_t live, HitState& st) {
    // Returning here skips the children as well, as do the other early returns below.
    if (!n->activeSelf() || n->isDestroyed()) return;
    const Vec3 s = n->localScale();
    // A zero scale flattens the node and its children, and its matrix has no inverse.
    if (s.x == 0 || s.y == 0) return;
    const NodeInput in = nodeInput(*n);
    if (auto* g = in.group; g && g->enabled()) {
        // The whole subtree becomes transparent to touches, so nodes behind it can be hit.
        if (!g->blocksRaycasts()) return;
        // Combined on the way down, so a group inside a non-interactable one cannot turn delivery
        // back on.
        interactable = interactable && g->interactable();
    }
    const Mat4 world = parentWorld * n->localMatrix();
    if (auto* mask = in.mask; mask && mask->enabled()) {
        auto inv = world.inverse();
        if (!inv) return;
        // Clears the bits of points outside the mask: with three points and the second outside,
        // 0b111 becomes 0b101. This comes before the target test, so a mask clips its own node
        // too.
        for (std::size_t i = 0; i < st.world.size(); ++i)
            if ((live >> i & 1) && !inside(*inv, st.world[i], n->size())) live &= ~(std::uint64_t{1} << i);
        if (!live) return;
    }
    if (in.target) {
        if (auto inv = world.inverse()) {
            for (std::size_t i = 0; i < st.world.size(); ++i)
                if ((live >> i & 1) && inside(*inv, st.world[i], n->size()))
                    st.best[i] = {n, interactable};  // later in draw order is in front
        }
    }
    // Children come after their parent and in index order, each overwriting earlier hits, so the
    // frontmost node wins. For that reason the walk cannot stop at the first hit.
    for (std::size_t i = 0; i < n->childCount(); ++i) hitWalk(n->child(i), world, interactable, live, st);
}

template <class I>
bool handles(const Node& n) {
    for (auto& c : n.components())
        if (c->enabled() && dynamic_cast<I*>(c.get())) return true;
    return false;
}

template <class I>
Node* handlerFor(Node* hit) {
    // Starts at the hit node itself and climbs, so a button receives presses that land on its
    // label.
    for (Node* n = hit; n; n = n->parent())
        if (handles<I>(*n)) return n;
    return nullptr;
}

template <class I, class F>
void send(Node* target, F&& call) {
    // An earlier handler may have destroyed or deactivated the target, or it may have gone since
    // the press began; then nothing is sent.
    if (!target || target->destroyedInHierarchy() || !target->activeInHierarchy()) return;
    // Handlers may add or remove components; take the list first.
    std::vector<I*> list;
    for (auto& c : target->components())
        if (c->enabled())
            if (auto* h = dynamic_cast<I*>(c.get())) list.push_back(h);
    for (I* h : list) call(*h);
}

Node* dragHandlerFor(Node* hit) {
    // Any one of the three interfaces claims the drag, so the nearest such node takes it from its
    // ancestors even if it handles just the end.
    for (Node* n = hit; n; n = n->parent())
        if (handles<BeginDragHandler>(*n) || handles<DragHandler>(*n) || handles<EndDragHandler>(*n))
            return n;
    return nullptr;
}

}  // namespace

std::vector<InputDispatcher::Hit> InputDispatcher::hits(const std::vector<Vec2>& screens) const {
    assert(screens.size() <= 64);
    HitState st;
    for (Vec2 p : screens) st.world.push_back(view_.screenToWorld(p));
    st.best.resize(screens.size());
    // Shifting a 64-bit value by 64 is undefined, hence the separate case. Three points give (1 <<
    // 3) - 1 = 0b111.
    const std::uint64_t all = screens.size() >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << screens.size()) - 1;
    hitWalk(scene_.root(), Mat4::identity(), true, all, st);
    std::vector<Hit> out;
    for (const PointHit& h : st.best) out.push_back({h.node, h.deliver});
    return out;
}

InputDispatcher::Hit InputDispatcher::hit(Vec2 screen) const {
    return hits({screen}).front();
}

// Null both when nothing is hit and when the front node lies in a non-interactable group.
Node* InputDispatcher::hitTest(Vec2 screen) const {
    Hit h = hit(screen);
    return h.deliver ? h.node : nullptr;
}

std::optional<Vec2> InputDispatcher::reachablePoint(const Node* node) const {
    if (!node) return std::nullopt;
    // In a fanned hand only a strip of each card shows, and a finger touches that strip.
    static constexpr float kAcross[] = {0.5f, 0.3f, 0.7f, 0.15f, 0.85f, 0.05f, 0.95f};
    // Fractions of the node's height, as kAcross holds fractions of its width. Both begin at the
    // middle, and the first spot that works is returned, so the centre is preferred.
    static constexpr float kUp[] = {0.5f, 0.35f, 0.65f, 0.2f, 0.8f};
    static_assert(std::size(kAcross) * std::size(kUp) <= 64);
    const auto c = node->worldCorners();  // bottom-left, bottom-right, top-right, top-left
    std::vector<Vec2> spots;
    for (float v : kUp)
        for (float u : kAcross) {
            // Steps along the bottom and left edges, so the grid turns and scales with the node.
            const Vec3 w = c[0] + (c[1] - c[0]) * u + (c[3] - c[0]) * v;
            spots.push_back(view_.worldToScreen({w.x, w.y}));
        }
    const std::vector<Hit> found = hits(spots);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const Hit& h = found[i];
        // A hit on a descendant counts, because handler lookup climbs from there to the node.
        if (h.deliver && h.node && (h.node == node || node->isAncestorOf(h.node))) return spots[i];
    }
    return std::nullopt;
}

// Picks the spot from the scene as it is now, but only queues the press and release; they act at
// the next flush(). True means a spot was found, not that a click was handled.
bool InputDispatcher::tap(const Node* node) {
    const std::optional<Vec2> p = reachablePoint(node);
    if (!p) return false;
    pointerDown(*p);
    pointerUp(*p);
    return true;
}

void InputDispatcher::pointerDown(Vec2 p) {
    queue_.push_back({Kind::Down, p, {}, false});
}
void InputDispatcher::pointerMove(Vec2 p) {
    queue_.push_back({Kind::Move, p, {}, false});
}
void InputDispatcher::pointerUp(Vec2 p) {
    queue_.push_back({Kind::Up, p, {}, false});
}
void InputDispatcher::backKey() {
    queue_.push_back({Kind::Back, {}, {}, false});
}
void InputDispatcher::typeText(std::string t) {
    queue_.push_back({Kind::Text, {}, std::move(t), false});
}
void InputDispatcher::backspace() {
    queue_.push_back({Kind::Backspace, {}, {}, false});
}
void InputDispatcher::returnKey() {
    queue_.push_back({Kind::Return, {}, {}, false});
}
void InputDispatcher::composeText(std::string t) {
    queue_.push_back({Kind::Compose, {}, std::move(t), false});
}
void InputDispatcher::editKey(EditKey key) {
    Event e{Kind::Edit, {}, {}, false};
    e.key = key;
    queue_.push_back(std::move(e));
}
void InputDispatcher::applicationFocus(bool f) {
    queue_.push_back({Kind::Focus, {}, {}, f});
}
void InputDispatcher::applicationPause(bool p) {
    queue_.push_back({Kind::Pause, {}, {}, p});
}
void InputDispatcher::applicationQuit() {
    queue_.push_back({Kind::Quit, {}, {}, false});
}

void InputDispatcher::flush() {
    while (!queue_.empty()) {
        // Taken off the queue before delivery, so a handler can queue more events; this same loop
        // delivers them.
        Event e = std::move(queue_.front());
        queue_.pop_front();
        deliver(e);
    }
}

// Disabling input stops pointer and text events, while back, focus, pause and quit still get
// through.
void InputDispatcher::deliver(const Event& e) {
    switch (e.kind) {
        case Kind::Down:
            if (enabled_) down(e.pos);
            break;
        case Kind::Move:
            if (enabled_) move(e.pos);
            break;
        case Kind::Up:
            if (enabled_) up(e.pos);
            break;
        case Kind::Back:
            onBack();
            break;
        case Kind::Text:
            if (auto* f = focusedField(); f && enabled_) f->insertText(e.text);
            break;
        case Kind::Compose:
            if (auto* f = focusedField(); f && enabled_) f->setComposition(e.text);
            break;
        case Kind::Edit:
            if (auto* f = focusedField(); f && enabled_) {
                switch (e.key) {
                    case EditKey::Left: f->caretLeft(); break;
                    case EditKey::Right: f->caretRight(); break;
                    case EditKey::Home: f->caretHome(); break;
                    case EditKey::End: f->caretEnd(); break;
                    case EditKey::Delete: f->deleteForward(); break;
                }
            }
            break;
        case Kind::Backspace:
            if (auto* f = focusedField(); f && enabled_) f->backspace();
            break;
        case Kind::Return:
            if (auto* f = focusedField(); f && enabled_) f->endEdit();
            break;
        case Kind::Focus:
            onFocus(e.flag);
            break;
        case Kind::Pause:
            onPause(e.flag);
            break;
        case Kind::Quit:
            onQuit();
            break;
    }
}

void InputDispatcher::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The release that would end the press is no longer delivered while disabled, so the press has
    // to end here.
    if (!on) cancelPress();
}

PointerEvent InputDispatcher::makeEvent(Vec2 pos) const {
    PointerEvent pe;
    pe.position = pos;
    pe.pressPosition = pressPos_;
    // Measured from lastPos_, so move() and up() build the event before they update it. down()
    // sets lastPos_ first and gets a zero delta.
    pe.delta = pos - lastPos_;
    pe.worldPosition = view_.screenToWorld(pos);
    pe.clickTime = clock_.realTime();
    pe.pressNode = pressHit_.get();
    pe.dragging = dragging_;
    return pe;
}

void InputDispatcher::enter(Node* hitNode, const PointerEvent& pe) {
    // Moving between children of one enter handler finds the same target and sends nothing. A node
    // with an exit handler but no enter handler is not tracked.
    Node* target = hitNode ? handlerFor<PointerEnterHandler>(hitNode) : nullptr;
    Node* old = entered_.get();
    if (target == old) return;
    if (old) send<PointerExitHandler>(old, [&](PointerExitHandler& h) { h.onPointerExit(pe); });
    // Stored between exit and enter, so the enter handler already runs with the new node on
    // record.
    entered_ = NodeRef(target);
    if (target) send<PointerEnterHandler>(target, [&](PointerEnterHandler& h) { h.onPointerEnter(pe); });
}

void InputDispatcher::down(Vec2 pos) {
    if (pressed_) up(lastPos_);  // one pointer: a second press ends the first
    pressed_ = true;
    dragging_ = false;
    pressPos_ = lastPos_ = pos;
    Hit h = hit(pos);
    Node* hitNode = h.deliver ? h.node : nullptr;
    pressHit_ = NodeRef(hitNode);
    // A press outside the focused field and its descendants drops the focus, before any handler of
    // this press runs.
    if (TextField* f = focusedField();
        f && !(hitNode && (hitNode == f->node() || f->node()->isAncestorOf(hitNode))))
        setFocusedField(nullptr);
    PointerEvent pe = makeEvent(pos);
    enter(hitNode, pe);
    Node* downNode = hitNode ? handlerFor<PointerDownHandler>(hitNode) : nullptr;
    // The targets are stored before the down handler runs and stay fixed for the press, wherever
    // the finger goes.
    downTarget_ = NodeRef(downNode);
    clickTarget_ = NodeRef(hitNode ? handlerFor<PointerClickHandler>(hitNode) : nullptr);
    dragTarget_ = NodeRef(hitNode ? dragHandlerFor(hitNode) : nullptr);
    if (downNode) send<PointerDownHandler>(downNode, [&](PointerDownHandler& hd) { hd.onPointerDown(pe); });
}

void InputDispatcher::move(Vec2 pos) {
    if (!pressed_) return;  // touch semantics: no hover
    PointerEvent pe = makeEvent(pos);
    lastPos_ = pos;
    // Measured from the press position, not the last move: with a threshold of 10, two steps of 6
    // in one direction start a drag at 12. Once begun, it lasts until the press ends, even if the
    // finger returns.
    if (!dragging_ && (pos - pressPos_).length() > dragThreshold_) {
        dragging_ = true;
        // The event was built before dragging_ changed, so its copy is updated by hand.
        pe.dragging = true;
        send<BeginDragHandler>(dragTarget_.get(), [&](BeginDragHandler& h) { h.onBeginDrag(pe); });
    }
    // The move that begins a drag also sends its first onDrag.
    if (dragging_) send<DragHandler>(dragTarget_.get(), [&](DragHandler& h) { h.onDrag(pe); });
    // Tested after the drag handlers, so the hit reflects nodes they have just moved.
    Hit h = hit(pos);
    enter(h.deliver ? h.node : nullptr, pe);
}

void InputDispatcher::up(Vec2 pos) {
    if (!pressed_) return;
    PointerEvent pe = makeEvent(pos);
    lastPos_ = pos;
    // Goes to the node that took the press, even when the finger is now elsewhere.
    send<PointerUpHandler>(downTarget_.get(), [&](PointerUpHandler& h) { h.onPointerUp(pe); });
    // A press that passed the threshold does not click, even if no node handled the drag.
    if (dragging_) {
        send<EndDragHandler>(dragTarget_.get(), [&](EndDragHandler& h) { h.onEndDrag(pe); });
    } else if (Node* clickNode = clickTarget_.get()) {
        Hit h = hit(pos);
        Node* releaseNode = h.deliver && h.node ? handlerFor<PointerClickHandler>(h.node) : nullptr;
        // Compares the handler nodes, not the nodes hit, so pressing a button's icon and releasing
        // on its label still clicks.
        if (releaseNode == clickNode)
            send<PointerClickHandler>(clickNode, [&](PointerClickHandler& hd) { hd.onPointerClick(pe); });
    }
    endPress(pe);
}

// The finger leaves: the node it was on hears the exit and the press is forgotten.
void InputDispatcher::endPress(const PointerEvent& pe) {
    if (Node* old = entered_.get())
        send<PointerExitHandler>(old, [&](PointerExitHandler& h) { h.onPointerExit(pe); });
    // Cleared after the exit is sent, so the handler's event still describes the press.
    entered_ = {};
    pressed_ = false;
    dragging_ = false;
    pressHit_ = downTarget_ = clickTarget_ = dragTarget_ = NodeRef{};
}

// Ends the press at the last known position with up and exit, but no click.
void InputDispatcher::cancelPress() {
    if (!pressed_) return;
    PointerEvent pe = makeEvent(lastPos_);
    send<PointerUpHandler>(downTarget_.get(), [&](PointerUpHandler& h) { h.onPointerUp(pe); });
    endPress(pe);
}

TextField* InputDispatcher::focusedField() const {
    // focused_ is a plain pointer, so it is returned only while the reference still yields the
    // field's node.
    return focusedNode_.get() ? focused_ : nullptr;
}

void InputDispatcher::setFocusedField(TextField* field) {
    TextField* old = focusedField();
    if (old == field) return;
    // The new focus is in place before the old field's endEdit() runs, so code called from there
    // already sees it.
    focused_ = field;
    focusedNode_ = NodeRef(field ? field->node() : nullptr);
    if (old) old->endEdit();
}

}  // namespace engine
