/*
 * Implements the scene tree: nodes own their children and components, and parent pointers lead up
 * to the scene. Changes in activity flow down from a node to its components and children, while
 * counts of updating components flow up to its ancestors. World transforms are not stored but
 * computed by climbing the parents on each call. Scene and engine are found by the same climb, so
 * steps that notify the scene must run while the node is still linked. Routines and timers are
 * handed to the engine's scheduler with the node as owner.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/io/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

// --- Component ---

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    refreshEnabled();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && node_->activeInHierarchy();
}

// Compares the wanted state with the last one reported, so onEnable and onDisable strictly
// alternate however often this is called.
void Component::refreshEnabled() {
    const bool want = awake_ && isActiveAndEnabled();
    if (want == enabledNotified_) return;
    // Recorded before the callback: if onEnable calls setEnabled(false), the nested call sees the
    // new state and runs onDisable.
    enabledNotified_ = want;
    if (wantsUpdate() && node_) node_->treeChanged(true);
    if (want)
        onEnable();
    else
        onDisable();
}

// --- Behaviour ---

RoutineId Behaviour::startRoutine(Routine routine) {
    // The scheduler is given the node, not this component, so stopAllRoutines() and the
    // cancelInvoke() calls also reach what sibling components started. These calls need an
    // attached component, as node() is used unchecked.
    return node()->startRoutine(std::move(routine));
}
void Behaviour::stopRoutine(RoutineId id) {
    node()->stopRoutine(id);
}
void Behaviour::stopAllRoutines() {
    node()->stopAllRoutines();
}
void Behaviour::invoke(std::string name, double delay, std::function<void()> fn, TimeKind kind) {
    node()->invoke(std::move(name), delay, std::move(fn), kind);
}
void Behaviour::invokeRepeating(std::string name, double delay, double interval, std::function<void()> fn,
                                TimeKind kind) {
    node()->invokeRepeating(std::move(name), delay, interval, std::move(fn), kind);
}
void Behaviour::cancelInvoke(std::string_view name) {
    node()->cancelInvoke(name);
}
void Behaviour::cancelInvoke() {
    node()->cancelInvoke();
}
bool Behaviour::isInvoking(std::string_view name) const {
    return node()->isInvoking(name);
}

// --- Node ---

Node::Node(std::string name) : name_(std::move(name)) {}

// Callbacks run while this node's components and children still exist; the children's own follow
// from their destructors.
Node::~Node() {
    runOnDestroy();
    components_.clear();
    children_.clear();
}

void Node::runOnDestroy() {
    // Indexing rather than iterators, because a callback may add a component and reallocate the
    // vector.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enabledNotified_) {
            c->enabledNotified_ = false;
            c->onDisable();
        }
        c->onDestroy();
    }
}

void Node::setName(std::string name) {
    // The scene needs both names, so this comes before name_ is overwritten. The scene's root node
    // is left out, as it is in path().
    if (Scene* s = scene(); s && !sceneRoot_) s->renamed(name_, name);
    name_ = std::move(name);
    treeChanged(false);
}

std::string Node::path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n && !n->sceneRoot_; n = n->parent_) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

Node* Node::createChild(std::string name) {
    return addChild(std::make_unique<Node>(std::move(name)));
}

// The parent link comes first, because the scene lookup and the component callbacks below climb
// through it. The child then takes on this node's activity, which may run onEnable or onDisable in
// its subtree.
Node* Node::addChild(std::unique_ptr<Node> child) {
    Node* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    if (raw->updatersBelow_) countUpdaters(static_cast<std::ptrdiff_t>(raw->updatersBelow_));
    if (Scene* s = scene()) s->countNames(raw, +1);
    raw->refreshActiveInHierarchy(activeInHierarchy_);
    treeChanged(raw->updatersBelow_ > 0);
    return raw;
}

// Adds to this node and its ancestors, keeping updatersBelow_ equal to the number of updating
// components on a node and beneath it.
void Node::countUpdaters(std::ptrdiff_t count) {
    for (Node* n = this; n; n = n->parent_)
        n->updatersBelow_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n->updatersBelow_) + count);
}

std::unique_ptr<Node> Node::detachFromParent() {
    if (!parent_) return nullptr;
    // Both scene notices must precede clearing parent_, after which scene() no longer finds the
    // scene.
    if (Scene* s = scene()) s->countNames(this, -1);
    treeChanged(updatersBelow_ > 0);
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    sib.erase(it);
    // Subtracts from the parent upwards; the detached subtree keeps its own count, which
    // addChild() adds to the next parent.
    if (updatersBelow_) parent_->countUpdaters(-static_cast<std::ptrdiff_t>(updatersBelow_));
    parent_ = nullptr;
    return self;
}

void Node::setParent(Node* newParent, KeepWorldPosition keep) {
    // Moving a node under itself or a descendant would make an ownership cycle.
    if (!newParent || newParent == this || isAncestorOf(newParent)) {
        log().error("Node::setParent: refused for " + name_);
        return;
    }
    if (newParent == parent_) return;
    Vec3 worldPos{}, worldScl{};
    float worldRot = 0;
    Vec3 euler = localEuler_;
    if (keep == KeepWorldPosition::Yes) {
        // Read before detaching, since these values depend on the old parents.
        worldPos = worldPosition();
        worldScl = worldScale();
        worldRot = worldRotationZ();
    }
    std::unique_ptr<Node> self = detachFromParent();
    if (!self) {
        log().error("Node::setParent: " + name_ + " has no parent that owns it");
        return;
    }
    // Detaching runs no callbacks and addChild() compares old with new activity, so components
    // active under both parents notice nothing.
    newParent->addChild(std::move(self));
    if (keep == KeepWorldPosition::Yes) {
        Vec3 ps = newParent->worldScale();
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        // World scale 2 under a parent of scale 0.5 gives local scale 4. A parent scale of 0
        // cannot be divided out, so the world value is used as it is.
        localScale_ = {safeDiv(worldScl.x, ps.x), safeDiv(worldScl.y, ps.y), safeDiv(worldScl.z, ps.z)};
        // Only the z rotation is kept in world terms: 90 under a parent at 30 becomes 60. The x
        // and y angles keep their local values.
        localEuler_ = {euler.x, euler.y, worldRot - newParent->worldRotationZ()};
        setWorldPosition(worldPos);
    }
}

std::size_t Node::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return i;
    return 0;
}

void Node::setSiblingIndex(std::size_t index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    std::size_t from = siblingIndex();
    index = std::min(index, sib.size() - 1);
    if (from == index) return;
    treeChanged(updatersBelow_ > 0);  // the update order follows the tree's
    auto self = std::move(sib[from]);
    sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(from));
    // The index is the final position, counted after removal: in A B C D, moving A to 2 gives B C
    // A D.
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void Node::setAsLastSibling() {
    if (parent_) setSiblingIndex(parent_->children_.size() - 1);
}
void Node::setAsFirstSibling() {
    setSiblingIndex(0);
}

// Each path part is matched against direct children, and the first of equal names wins with no
// return to the others. An empty path gives null.
Node* Node::findChild(std::string_view nameOrPath) const {
    const Node* cur = this;
    while (!nameOrPath.empty()) {
        auto slash = nameOrPath.find('/');
        std::string_view part = nameOrPath.substr(0, slash);
        const Node* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        nameOrPath.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Node*>(cur);
}

// Depth first: a match deep under the first child is returned before a match that is the second
// child itself.
Node* Node::findDescendant(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (Node* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

bool Node::isAncestorOf(const Node* other) const {
    // Starts at the parent, so a node is not its own ancestor; setParent() tests that case
    // separately.
    for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return n->sceneRoot_;
}

void Node::treeChanged(bool updaters) const {
    if (Scene* s = scene()) s->treeChanged(updaters);
}

Engine* Node::engine() const {
    Scene* s = scene();
    // A node outside a scene falls back to the current engine, which may be null, so callers
    // check.
    return s ? s->engine() : Engine::current();
}

void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    const bool changed = now != activeInHierarchy_;
    // Set before the components are refreshed, because isActiveAndEnabled() reads it.
    activeInHierarchy_ = now;
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->refreshEnabled();
    // A node that was inactive and stays so has an inactive subtree already, so there is nothing
    // to pass down.
    if (!changed && !now) return;
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(now);
}

void Node::setLocalPosition(Vec3 p) {
    localPosition_ = p;
}
void Node::setLocalEulerAngles(Vec3 d) {
    localEuler_ = d;
}
void Node::setLocalScale(Vec3 s) {
    localScale_ = s;
}

Mat4 Node::localMatrix() const {
    return Mat4::trs(localPosition_, localEuler_, localScale_);
}

Mat4 Node::worldMatrix() const {
    Mat4 m = localMatrix();
    // Parents multiply from the left, so a point passes through the node's own transform first and
    // the topmost one last.
    for (const Node* n = parent_; n; n = n->parent_) m = n->localMatrix() * m;
    return m;
}

Vec3 Node::worldPosition() const {
    return worldMatrix().translation();
}

void Node::setWorldPosition(Vec3 p) {
    if (!parent_) {
        localPosition_ = p;
        return;
    }
    auto inv = parent_->worldMatrix().inverse();
    if (!inv) return;  // a parent of zero scale: no local position reaches that point
    localPosition_ = inv->transformPoint(p);
}

// Multiplies scales axis by axis and ignores rotation between the levels.
Vec3 Node::worldScale() const {
    Vec3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_) {
        s.x *= n->localScale_.x;
        s.y *= n->localScale_.y;
        s.z *= n->localScale_.z;
    }
    return s;
}

float Node::worldRotationZ() const {
    float z = 0;
    // A plain sum of z angles that is not wrapped: 200 under 200 gives 400.
    for (const Node* n = this; n; n = n->parent_) z += n->localEuler_.z;
    return z;
}

// The node's origin is the centre of its rectangle: size 100 by 40 spans -50 to 50 and -20 to 20
// before the transform. Corners go round the edge, starting at the lowest x and y.
std::array<Vec3, 4> Node::worldCorners() const {
    Mat4 w = worldMatrix();
    float hx = size_.x / 2, hy = size_.y / 2;
    return {w.transformPoint({-hx, -hy, 0}), w.transformPoint({hx, -hy, 0}), w.transformPoint({hx, hy, 0}),
            w.transformPoint({-hx, hy, 0})};
}

std::optional<Vec3> Node::worldToLocal(Vec3 world) const {
    auto inv = worldMatrix().inverse();
    if (!inv) return std::nullopt;
    return inv->transformPoint(world);
}

// Marks the node and tells the scene; the object is still alive on return. Repeated calls do
// nothing. Descendants are not marked themselves, so ask destroyedInHierarchy() about them.
void Node::destroy() {
    if (pendingDestroy_) return;
    pendingDestroy_ = true;
    if (Scene* s = scene()) {
        s->markDestroyed(this);
        s->treeChanged(updatersBelow_ > 0);
    }
}

bool Node::destroyedInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (n->pendingDestroy_) return true;
    return false;
}

void Node::destroyChildren() {
    for (auto& c : children_) c->destroy();
}

// The node link is set first because awake() and the engine lookup rely on it. awake() runs even
// on an inactive node, while onEnable waits for the node to be active.
void Node::attachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->node_ = this;
    if (Engine* e = engine()) raw->bornFrame_ = e->clock().frameCount();
    components_.push_back(std::move(c));
    if (raw->wantsUpdate()) countUpdaters(1);
    raw->awake_ = true;
    raw->awake();
    raw->refreshEnabled();
}

void Node::removeComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it == components_.end()) return;
    // Taken out of the list but kept alive to the end of the function, so onDisable and onDestroy
    // run on a valid object that the node no longer lists.
    std::unique_ptr<Component> owned = std::move(*it);
    components_.erase(it);
    // wantsUpdate() must answer as it did on attaching, or the counts up the tree drift.
    if (owned->wantsUpdate()) {
        countUpdaters(-1);
        treeChanged(true);
    }
    if (owned->enabledNotified_) {
        owned->enabledNotified_ = false;
        owned->onDisable();
    }
    owned->onDestroy();
}

// Returns 0 when there is no engine to run the routine.
RoutineId Node::startRoutine(Routine routine) {
    Engine* e = engine();
    if (!e) {
        log().error("startRoutine on " + name_ + " without an engine");
        return 0;
    }
    return e->scheduler().start(this, std::move(routine));
}

void Node::stopRoutine(RoutineId id) {
    if (Engine* e = engine()) e->scheduler().stop(id);
}

void Node::stopAllRoutines() {
    if (Engine* e = engine()) e->scheduler().stopAll(this);
}

void Node::invoke(std::string name, double delay, std::function<void()> fn, TimeKind kind) {
    // The interval of 0 stands for a single call, which is why invokeRepeating() refuses 0 and
    // below. Without an engine the request is dropped silently.
    if (Engine* e = engine()) e->scheduler().invoke(this, std::move(name), delay, 0, std::move(fn), kind);
}

void Node::invokeRepeating(std::string name, double delay, double interval, std::function<void()> fn,
                           TimeKind kind) {
    if (interval <= 0) {
        log().error("invokeRepeating " + name + " needs an interval above 0");
        return;
    }
    if (Engine* e = engine())
        e->scheduler().invoke(this, std::move(name), delay, interval, std::move(fn), kind);
}

void Node::cancelInvoke(std::string_view name) {
    if (Engine* e = engine()) e->scheduler().cancelInvoke(this, name);
}

void Node::cancelInvoke() {
    if (Engine* e = engine()) e->scheduler().cancelInvokes(this);
}

bool Node::isInvoking(std::string_view name) const {
    Engine* e = engine();
    return e && e->scheduler().isInvoking(this, name);
}

}  // namespace engine
