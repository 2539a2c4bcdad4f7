#pragma once
// Opacity and touchability of a whole subtree: alpha multiplies down the tree; a
// non-interactable group still blocks pointers but its nodes get no events; a group that does
// not block raycasts lets pointers through to whatever lies below.

#include "engine/scene/Node.h"

namespace engine {

class GroupOpacity : public Component {
  public:
    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = clamp01(a); }
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocks_; }
    void setBlocksRaycasts(bool on) { blocks_ = on; }

  private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocks_ = true;
};

}  // namespace engine
