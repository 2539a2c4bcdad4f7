#pragma once
// Clips a subtree to the node's rectangle: the renderer draws its children only inside it, and
// pointers outside it do not reach them. A ScrollView adds one to its viewport.

#include "engine/scene/Node.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
