/*
 * Finds which bodies in a scene have newly come into contact with a given one. Each body is
 * reduced to the axis-aligned box around its node's world corners, so a rotated node is tested by
 * a box larger than itself. Contacts2D keeps the result of one look to compare with the next, so
 * use one Contacts2D per observed body.
 */
#include "engine/scene/Body2D.h"

#include <algorithm>

namespace engine {

namespace {
struct Bounds {
    float x0, y0, x1, y1;
};
Bounds boundsOf(const Node* n) {
    auto c = n->worldCorners();
    Bounds b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec3& p : c) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}
}  // namespace

bool Body2D::touches(const Body2D& other) const {
    if (!node() || !other.node()) return false;
    Bounds a = boundsOf(node()), b = boundsOf(other.node());
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// A self without a node leaves the remembered list empty, so contacts that continue later are
// reported as new.
std::vector<Body2D*> Contacts2D::begun(const Body2D& self) {
    std::vector<Body2D*> started;
    std::vector<const Body2D*> now;
    if (Node* n = self.node()) {
        for (Body2D* other : n->root()->getComponentsInChildren<Body2D>()) {
            if (other == &self || !other->isActiveAndEnabled() || other->node()->destroyedInHierarchy()) continue;
            if (!self.touches(*other)) continue;
            now.push_back(other);
            // Remembered pointers are compared by address and not dereferenced, so a body deleted
            // since the last look does no harm here.
            if (std::find(touching_.begin(), touching_.end(), other) == touching_.end()) started.push_back(other);
        }
    }
    touching_ = std::move(now);
    return started;
}

}  // namespace engine
