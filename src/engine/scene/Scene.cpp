#include "engine/scene/Scene.h"

#include "engine/Engine.h"
#include "engine/scene/GroupOpacity.h"

namespace engine {

Scene::Scene(Engine* engine) : engine_(engine), root_(std::make_unique<Node>("Root")) {
    root_->sceneRoot_ = this;
}

Scene::~Scene() {
    pending_.clear();
    root_.reset();
}

namespace {
void visitNode(Node* n, const Mat4& parentWorld, float parentAlpha,
               const std::function<void(const DrawItem&)>& visit) {
    if (!n->activeSelf()) return;
    Vec3 s = n->localScale();
    if (s.x == 0 || s.y == 0) return;
    Mat4 world = parentWorld * n->localMatrix();
    float alpha = parentAlpha;
    if (auto* g = n->getComponent<GroupOpacity>(); g && g->enabled()) alpha *= g->alpha();
    visit(DrawItem{n, world, alpha});
    for (std::size_t i = 0; i < n->childCount(); ++i) visitNode(n->child(i), world, alpha, visit);
}
}  // namespace

void Scene::visitDrawOrder(const std::function<void(const DrawItem&)>& visit) const {
    visitNode(root_.get(), Mat4::identity(), 1.0f, visit);
}

void Scene::collectUpdating(Node* n, UpdateList& list) {
    if (!n->updatersBelow_ || !n->activeInHierarchy() || n->isDestroyed()) return;
    for (auto& c : n->components())
        if (c->enabled() && c->wantsUpdate()) list.emplace_back(c.get(), c->life_);
    for (auto& ch : n->children()) collectUpdating(ch.get(), list);
}

void Scene::update(double dt) {
    // Taken out of the member while it runs, so an update that steps the scene again gathers its
    // own; put back after, valid as long as nothing changed meanwhile.
    UpdateList list = std::move(updating_);
    if (stale_) {
        list.clear();
        collectUpdating(root_.get(), list);
    }
    stale_ = true;
    const std::uint64_t changesBefore = changes_;
    const std::uint64_t updatersBefore = updaterChanges_;
    const std::uint64_t frame = engine_ ? engine_->clock().frameCount() : 0;
    for (auto& [c, life] : list) {
        if (life.expired()) continue;
        if (c->bornFrame_ == frame && frame != 0) continue;  // made during this frame: next frame
        if (!c->isActiveAndEnabled()) continue;
        // The list leaves destroyed nodes out; one destroyed since it was gathered moved the count.
        if (changes_ != changesBefore && c->node()->destroyedInHierarchy()) continue;
        if (!c->started_) {
            c->started_ = true;
            c->start();
            if (life.expired() || !c->isActiveAndEnabled()) continue;
        }
        c->update(dt);
    }
    stale_ = updaterChanges_ != updatersBefore;
    if (stale_) list.clear();  // the weak references of gone components go now
    updating_ = std::move(list);
}

void Scene::flushDestroyed() {
    // onDestroy may destroy more nodes; keep going until none is left.
    while (!pending_.empty()) {
        std::vector<NodeRef> batch = std::move(pending_);
        pending_.clear();
        for (auto& ref : batch) {
            Node* n = ref.get();
            if (!n || n == root_.get()) continue;
            std::unique_ptr<Node> owned = n->detachFromParent();
            owned.reset();
        }
    }
}

std::size_t Scene::namedCount(std::string_view name) const {
    const auto it = names_.find(name);
    return it == names_.end() ? 0 : it->second;
}

void Scene::countNames(const Node* top, int sign) {
    if (sign > 0) {
        ++names_[top->name()];
    } else if (auto it = names_.find(top->name()); it != names_.end() && --it->second == 0) {
        names_.erase(it);
    }
    for (const auto& c : top->children()) countNames(c.get(), sign);
}

void Scene::renamed(const std::string& from, const std::string& to) {
    if (auto it = names_.find(from); it != names_.end() && --it->second == 0) names_.erase(it);
    ++names_[to];
}

std::size_t Scene::nodeCount() const {
    std::size_t count = 0;
    std::function<void(const Node*)> walk = [&](const Node* n) {
        for (auto& c : n->children()) {
            ++count;
            walk(c.get());
        }
    };
    walk(root_.get());
    return count;
}

}  // namespace engine
