/*
 * Converts colours to and from hex text, folds a running value into a back-and-forth wave, and
 * does the arithmetic of affine matrices. Matrices are stored m[col][row] and act on column
 * vectors, so in a * b the right-hand matrix applies first. inverse() fills in its 3x3 part and
 * then runs transformVector() on that half-built result to get the translation, so the order of
 * its steps matters.
 */
#include "engine/core/Math.h"

#include <cstdio>

namespace engine {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> Color::fromHex(std::string_view hex) {
    // At most one '#' is dropped, and before the length check; "#" alone leaves nothing and is
    // refused below.
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 1, so six digits give an opaque colour.
    float ch[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "80" reads as 8 * 16 + 0 = 128, which is stored as 128 / 255, about 0.502.
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

std::string Color::toHex() const {
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 gives 128, printed as 80. The clamp
    // keeps a channel to two digits, so eight digits and the terminator fill buf exactly.
    auto byte = [](float v) { return static_cast<unsigned>(clamp01(v) * 255.0f + 0.5f); };
    char buf[9];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

float pingPong(float t, float length) {
    // Also keeps a zero period away from fmod, which would return NaN.
    if (length <= 0) return 0;
    float period = 2 * length;
    float m = std::fmod(t, period);
    // fmod keeps the sign of t. With length 3 and t = -1, m goes from -1 to 5 and the result is 6
    // - 5 = 1.
    if (m < 0) m += period;
    return m <= length ? m : period - m;
}

Mat4 Mat4::identity() {
    Mat4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            // Row of a times column of b: column c of the result is a applied to column c of b.
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[k][row] * b.m[c][k];
            r.m[c][row] = s;
        }
    return r;
}

Mat4 Mat4::trs(Vec3 t, Vec3 e, Vec3 s) {
    constexpr float kRad = 3.14159265358979323846f / 180.0f;
    const float cx = std::cos(e.x * kRad), sx = std::sin(e.x * kRad);
    const float cy = std::cos(e.y * kRad), sy = std::sin(e.y * kRad);
    const float cz = std::cos(e.z * kRad), sz = std::sin(e.z * kRad);
    // R = Ry * Rx * Rz (z applied first).
    float r[3][3];  // r[row][col]
    r[0][0] = cy * cz + sy * sx * sz;
    r[0][1] = -cy * sz + sy * sx * cz;
    r[0][2] = sy * cx;
    r[1][0] = cx * sz;
    r[1][1] = cx * cz;
    r[1][2] = -sx;
    r[2][0] = -sy * cz + cy * sx * sz;
    r[2][1] = sy * sz + cy * sx * cz;
    r[2][2] = cy * cx;
    Mat4 out;
    // Scaling whole columns of the rotation makes the scale act before the rotation, along the
    // object's own axes.
    const float sc[3] = {s.x, s.y, s.z};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out.m[col][row] = r[row][col] * sc[col];
    out.m[3][0] = t.x;
    out.m[3][1] = t.y;
    out.m[3][2] = t.z;
    out.m[3][3] = 1;
    return out;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out column 3, so a translation has no effect on directions; inverse() relies on that.
Vec3 Mat4::transformVector(Vec3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

std::optional<Mat4> Mat4::inverse() const {
    // Inverse of the upper 3x3 by cofactors, then the translation.
    const float a = m[0][0], b = m[1][0], c = m[2][0];
    const float d = m[0][1], e = m[1][1], f = m[2][1];
    const float g = m[0][2], h = m[1][2], i = m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // The limit is absolute, so tiny scales count as singular too: a uniform 0.00005 has a
    // determinant near 1.25e-13.
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    const float inv = 1.0f / det;
    Mat4 r;
    r.m[0][0] = A * inv;
    r.m[1][0] = -(b * i - c * h) * inv;
    r.m[2][0] = (b * f - c * e) * inv;
    r.m[0][1] = B * inv;
    r.m[1][1] = (a * i - c * g) * inv;
    r.m[2][1] = -(a * f - c * d) * inv;
    r.m[0][2] = C * inv;
    r.m[1][2] = -(a * h - b * g) * inv;
    r.m[2][2] = (a * e - b * d) * inv;
    r.m[3][3] = 1;
    // From q = R * p + t follows p = R⁻¹ * q - R⁻¹ * t, so the moved translation is negated.
    Vec3 t = r.transformVector({m[3][0], m[3][1], m[3][2]});
    r.m[3][0] = -t.x;
    r.m[3][1] = -t.y;
    r.m[3][2] = -t.z;
    return r;
}

// Lengths carry no sign, so a scale of -2 reads back as 2.
Vec3 Mat4::lossyScale() const {
    auto len = [&](int c) { return std::sqrt(m[c][0] * m[c][0] + m[c][1] * m[c][1] + m[c][2] * m[c][2]); };
    return {len(0), len(1), len(2)};
}

}  // namespace engine
