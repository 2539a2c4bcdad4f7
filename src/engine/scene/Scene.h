#pragma once
// The scene: owns the root node, runs the per-frame updates of components (frame step 5) and
// deletes destroyed nodes at the end of the frame (step 6). Also walks the tree in draw order.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"

namespace engine {

class Engine;

// One node as the renderer sees it: its world matrix and the opacity of its groups.
struct DrawItem {
    Node* node;
    Mat4 world;
    float alpha;  // product of the GroupOpacity alphas from the root down
};

class Scene {
  public:
    explicit Scene(Engine* engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Node* root() const { return root_.get(); }
    Engine* engine() const { return engine_; }

    // Visits every active node in draw order (back to front). A subtree whose node is inactive
    // or has a zero scale is skipped.
    void visitDrawOrder(const std::function<void(const DrawItem&)>& visit) const;

    // Frame step 5: start() for new components, then update(dt) on active, enabled ones, in draw
    // order as the tree stood when the step began. The list of them is kept from frame to frame
    // and gathered again only after a change that concerns one of them (a node with updating
    // components below came, went or changed order; such a component was enabled, disabled,
    // added or removed).
    void update(double dt);
    // Frame step 6: deletes the nodes destroyed during the frame.
    void flushDestroyed();
    std::size_t pendingDestroyCount() const { return pending_.size(); }
    void markDestroyed(Node* n) { pending_.emplace_back(n); }
    // Moves whenever treeChanged() is told; a lookup in the tree (a node found by name) holds as
    // long as it stands still.
    std::uint64_t treeChanges() const { return changes_; }
    // Counts nodes below the root (the root excluded).
    std::size_t nodeCount() const;
    // How many nodes below the root carry this name, kept as nodes come, go and are renamed: a
    // look for a name that no node carries needs no walk (most of what the bot looks for each
    // frame is absent).
    std::size_t namedCount(std::string_view name) const;

  private:
    friend class Node;
    // A node came, went, moved, changed order or name, or a component that updates was enabled,
    // disabled, added or removed. The kept list is out of date only when a component that
    // updates is concerned: most changes (a rename, a picture or a label coming or going) are not.
    void treeChanged(bool updaters) {
        ++changes_;
        if (updaters) ++updaterChanges_, stale_ = true;
    }
    // `top` and every node below it joined (+1) or left (-1) the scene.
    void countNames(const Node* top, int sign);
    void renamed(const std::string& from, const std::string& to);
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> names_;
    using UpdateList = std::vector<std::pair<Component*, std::weak_ptr<int>>>;
    static void collectUpdating(Node* n, UpdateList& list);
    Engine* engine_;
    std::unique_ptr<Node> root_;
    std::vector<NodeRef> pending_;
    UpdateList updating_;
    bool stale_ = true;
    std::uint64_t changes_ = 0;
    std::uint64_t updaterChanges_ = 0;
};

}  // namespace engine
