#pragma once
// The common easing curves; t runs 0..1 and so does the result, except where a curve
// overshoots (back, elastic).

#include <string_view>

namespace engine {

// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The tween facility's easing when none is named.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float ease(Ease curve, float t);
std::string_view easeName(Ease curve);

}  // namespace engine
