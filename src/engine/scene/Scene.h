#pragma once
// The scene: owns the root node, runs the per-frame updates of components (frame step 5) and
// deletes destroyed nodes at the end of the frame (step 6). Also walks the tree in draw order.

#include <functional>
#include <memory>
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

    // Frame step 5: start() for new components, then update(dt) on active, enabled ones.
    void update(double dt);
    // Frame step 6: deletes the nodes destroyed during the frame.
    void flushDestroyed();
    std::size_t pendingDestroyCount() const { return pending_.size(); }
    void markDestroyed(Node* n) { pending_.emplace_back(n); }
    // Counts nodes below the root (the root excluded).
    std::size_t nodeCount() const;

  private:
    using UpdateList = std::vector<std::pair<Component*, std::weak_ptr<int>>>;
    static void collectUpdating(Node* n, UpdateList& list);
    Engine* engine_;
    std::unique_ptr<Node> root_;
    std::vector<NodeRef> pending_;
    UpdateList updating_;
};

}  // namespace engine
