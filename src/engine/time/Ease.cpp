/*
 * Maps progress to eased progress by building most curves from a single "in" shape. The out form
 * is that shape turned around, and the in-out form joins two half-size copies. Bounce goes the
 * other way: its out form is written directly and the in form is derived from it.
 */
#include "engine/time/Ease.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
// Sets how far the back curves overshoot: with this value InBack dips to about -0.1 near t = 0.42,
// and OutBack rises to about 1.1.
constexpr float kBack = 1.70158f;

// Four parabolas that meet at height 1. Since n is d squared, the first reaches 1 at t = 1/d; the
// later ones are centred at 1.5/d, 2.25/d and 2.625/d, with low points 0.75, 0.9375 and 0.984375.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// In-out from an in curve: first half speeds up, second half mirrors it.
template <class F>
float inOut(F in, float t) {
    // The halves meet at 0.5 because in(1) is 1. With a square curve, t = 0.25 gives 0.125 and t =
    // 0.75 gives 0.875.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}
}  // namespace

float ease(Ease c, float t) {
    // Pins both ends exactly and keeps the formulas below to inputs between 0 and 1, which the
    // square root in circ relies on.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The exponent is captured by value because the returned lambda outlives the call.
    auto pw = [](float p) { return [p](float x) { return std::pow(x, p); }; };
    auto sine = [](float x) { return 1 - std::cos(x * kPi / 2); };
    // The power is still about 0.001 at x = 0, so zero is returned explicitly.
    auto expo = [](float x) { return x <= 0 ? 0.f : std::pow(2.f, 10 * x - 10); };
    auto circ = [](float x) { return 1 - std::sqrt(1 - x * x); };
    auto back = [](float x) { return (kBack + 1) * x * x * x - kBack * x * x; };
    auto elastic = [](float x) {
        if (x <= 0) return 0.f;
        if (x >= 1) return 1.f;
        // The sine repeats every 0.3 of x while the power grows to 1; at x = 1 the sine is -1, so
        // the curve meets 1 smoothly.
        return -std::pow(2.f, 10 * x - 10) * std::sin((x * 10 - 10.75f) * (2 * kPi / 3));
    };
    auto bounce = [](float x) { return 1 - outBounce(1 - x); };
    // Runs the curve backwards from the end: OutQuad at 0.25 is 1 - 0.75² = 0.4375.
    auto out = [t](auto in) { return 1 - in(1 - t); };
    switch (c) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return pw(2)(t);
        case Ease::OutQuad:
            return out(pw(2));
        case Ease::InOutQuad:
            return inOut(pw(2), t);
        case Ease::InCubic:
            return pw(3)(t);
        case Ease::OutCubic:
            return out(pw(3));
        case Ease::InOutCubic:
            return inOut(pw(3), t);
        case Ease::InQuart:
            return pw(4)(t);
        case Ease::OutQuart:
            return out(pw(4));
        case Ease::InOutQuart:
            return inOut(pw(4), t);
        case Ease::InQuint:
            return pw(5)(t);
        case Ease::OutQuint:
            return out(pw(5));
        case Ease::InOutQuint:
            return inOut(pw(5), t);
        case Ease::InSine:
            return sine(t);
        case Ease::OutSine:
            return out(sine);
        case Ease::InOutSine:
            return inOut(sine, t);
        case Ease::InExpo:
            return expo(t);
        case Ease::OutExpo:
            return out(expo);
        case Ease::InOutExpo:
            return inOut(expo, t);
        case Ease::InCirc:
            return circ(t);
        case Ease::OutCirc:
            return out(circ);
        case Ease::InOutCirc:
            return inOut(circ, t);
        case Ease::InBack:
            return back(t);
        case Ease::OutBack:
            return out(back);
        case Ease::InOutBack:
            return inOut(back, t);
        case Ease::InElastic:
            return elastic(t);
        case Ease::OutElastic:
            return out(elastic);
        case Ease::InOutElastic:
            return inOut(elastic, t);
        case Ease::InBounce:
            return bounce(t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return inOut(bounce, t);
    }
    return t;
}

std::string_view easeName(Ease c) {
    // Indexed by the enum's value, so the names must stay in the order of Ease; a new curve needs
    // its name at the same position.
    static constexpr std::string_view names[] = {
        "Linear",    "InQuad",    "OutQuad",    "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
        "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",  "InOutQuint", "InSine",
        "OutSine",   "InOutSine", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",    "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce", "InOutBounce"};
    return names[static_cast<int>(c)];
}

}  // namespace engine
