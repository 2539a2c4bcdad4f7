#pragma once
// A toast drawn in the scene, for platforms whose system has none (the desktop): a short line on a
// dark strip near the bottom, front-most, taking no touches, fading out after its time. A new toast
// replaces the one shown.
#include <string>

namespace engine {

class Node;

inline constexpr double kToastShortSeconds = 2.0;
inline constexpr double kToastLongSeconds = 3.5;

// Shows `text` over everything under `root` for `seconds` of real time.
void showToastView(Node* root, const std::string& text, double seconds);

}  // namespace engine
