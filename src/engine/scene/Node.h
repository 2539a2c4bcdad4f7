#pragma once
// The scene tree. A node owns its children and its components; everything else holds plain
// pointers that never outlive the node, or a NodeRef that notices when the node is gone.
//
// Decisions:
// - Coordinates are canvas units: x right, y up, the root's origin at the centre of the screen.
//   A node's rectangle (size) is centred on its local origin, scaled and rotated with it.
// - Draw order is depth first: a parent before its children, children in sibling order; the
//   last drawn is the front-most and wins hit tests.
// - destroy() is deferred to the end of the frame, so a handler may destroy its own node.
// - Routines and invokes belong to the node that started them and stop with it.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/time/Routine.h"

namespace engine {

class Node;
class Scene;
class Engine;

// Says whether a time measure follows the game's time scale.
enum class TimeKind { Game, Real };

enum class KeepWorldPosition { No, Yes };

// A part of a node with its own behaviour (label, image, button, a screen controller...).
class Component {
  public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* node() const { return node_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and its node active in the hierarchy.
    bool isActiveAndEnabled() const;

    // The hit test's cache of what this component is to input (InputDispatcher.cpp), filled on
    // its first walk: a component's type never changes once it is made, and casting every
    // component of the scene to each input interface was most of a touch's cost.
    std::uint8_t& inputKinds() const { return inputKinds_; }

  protected:
    Component() = default;
    // Called once, right after the component was added to its node.
    virtual void awake() {}
    // Called when the component becomes active and enabled, and when it stops being so.
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Called before the first update, on the frame after the component was added.
    virtual void start() {}
    // Called once per frame (the per-frame update step) while active and enabled.
    virtual void update(double /*dt*/) {}
    // Called when the node is really destroyed (end of frame), before its children go.
    virtual void onDestroy() {}
    // True for components with an update or start worth calling each frame; the same for every
    // component of a type (the scene counts them per subtree when they are added).
    virtual bool wantsUpdate() const { return false; }

  private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awake_ = false;
    bool enabledNotified_ = false;
    mutable std::uint8_t inputKinds_ = 0;
    std::uint64_t bornFrame_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    void refreshEnabled();
};

// Base of screen controllers and other game scripts: wants update() and start() each frame.
// Forwards the node's routine and invoke helpers so controller code reads naturally.
class Behaviour : public Component {
  public:
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    void invoke(std::string name, double delay, std::function<void()> fn, TimeKind kind = TimeKind::Game);
    void invokeRepeating(std::string name, double delay, double interval, std::function<void()> fn,
                         TimeKind kind = TimeKind::Game);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

  protected:
    bool wantsUpdate() const override { return true; }
};

class Node {
  public:
    explicit Node(std::string name = "Node");
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- identity ---
    const std::string& name() const { return name_; }
    void setName(std::string name);
    // Names from the root down, "Canvas/Dashboard/PlayBtn" (the scene root itself is left out).
    std::string path() const;

    // --- tree ---
    Node* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    Node* child(std::size_t index) const { return children_.at(index).get(); }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    // Makes a child at the end of the sibling list, at local position 0, scale 1.
    Node* createChild(std::string name);
    // Takes a node (and its subtree) made elsewhere.
    Node* addChild(std::unique_ptr<Node> child);
    // Moves this node under another parent (nullptr is refused). Yes keeps its place on screen
    // (world position, rotation and scale), No keeps its local values.
    void setParent(Node* newParent, KeepWorldPosition keep = KeepWorldPosition::Yes);
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    // Moves this node after all its siblings, so it is drawn above them.
    void setAsLastSibling();
    void setAsFirstSibling();
    // A direct child by name, or a path of names separated by '/' ("Panel/Title").
    Node* findChild(std::string_view nameOrPath) const;
    // The first node of the subtree (depth first, this node excluded) with that name.
    Node* findDescendant(std::string_view name) const;
    bool isAncestorOf(const Node* other) const;
    Node* root();
    // The scene this node belongs to, or nullptr for a tree not attached to a scene.
    Scene* scene() const;

    // --- active flags ---
    void setActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    // --- transform ---
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 degrees);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    // Size of the node's rectangle in its own units (before its scale).
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) { size_ = s; }
    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Vec3 worldPosition() const;
    // Sets the local position so that the node lands on the given world position.
    void setWorldPosition(Vec3 p);
    Vec3 worldScale() const;
    // Rotation about z in the world, in degrees (sum of the chain's z angles).
    float worldRotationZ() const;
    // World-space corners of the rectangle: bottom-left, bottom-right, top-right, top-left.
    std::array<Vec3, 4> worldCorners() const;
    // Converts a world point into this node's local space; nothing when the node has a zero scale.
    std::optional<Vec3> worldToLocal(Vec3 world) const;

    // --- destruction ---
    // Destroys the node and its subtree at the end of the frame; until then it stays in the tree.
    void destroy();
    bool isDestroyed() const { return pendingDestroy_; }
    // This node or one of its ancestors was destroyed.
    bool destroyedInHierarchy() const;
    // Destroys every child (deferred).
    void destroyChildren();

    // --- components ---
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const {  // this node first, then depth first
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren() const {
        std::vector<T*> out;
        collect<T>(out);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {  // this node first, then up
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void removeComponent(Component* c);

    // --- routines and invokes (see time/Scheduler.h) ---
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    // Calls fn once after delay seconds. The name is for cancelInvoke and isInvoking.
    void invoke(std::string name, double delay, std::function<void()> fn, TimeKind kind = TimeKind::Game);
    // Calls fn after delay seconds, then every interval seconds.
    void invokeRepeating(std::string name, double delay, double interval, std::function<void()> fn,
                         TimeKind kind = TimeKind::Game);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();  // every invoke of this node
    bool isInvoking(std::string_view name) const;

    // A token that expires when the node is deleted; see NodeRef.
    std::weak_ptr<void> lifeToken() const { return life_; }

  private:
    friend class Scene;
    friend class Component;
    friend class Engine;
    void attachComponent(std::unique_ptr<Component> c);
    void refreshActiveInHierarchy(bool parentActive);
    Engine* engine() const;
    // Tells the scene, if any, that its shape changed (see Scene::treeChanged); `updaters`: the
    // change reaches a component that updates (one below this node, or the node's own).
    void treeChanged(bool updaters) const;
    template <class T>
    void collect(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->collect<T>(out);
    }
    std::unique_ptr<Node> detachFromParent();
    void runOnDestroy();
    // Adds `count` (negative: takes it) to this node's and its ancestors' updatersBelow_.
    void countUpdaters(std::ptrdiff_t count);

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    Vec2 size_{100, 100};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    // Components of this subtree (this node's included) whose wantsUpdate() is true, enabled or
    // not: the scene's gathering of updaters skips a subtree without any. wantsUpdate() is a
    // property of a component's type, so the count changes only as components and children
    // come and go.
    std::size_t updatersBelow_ = 0;
    Scene* sceneRoot_ = nullptr;  // set on the scene's root node only
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// A non-owning pointer that turns null once its node is deleted.
class NodeRef {
  public:
    NodeRef() = default;
    NodeRef(Node* n) : node_(n), life_(n ? n->lifeToken() : std::weak_ptr<void>{}) {}
    Node* get() const { return life_.expired() ? nullptr : node_; }
    Node* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // True while the node exists and has not been marked for destruction.
    bool alive() const {
        Node* n = get();
        return n && !n->isDestroyed();
    }

  private:
    Node* node_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace engine
