/*
 * Vector, quaternion and matrix arithmetic for rotations and transforms, with angles in degrees at
 * the interface and radians inside. Euler composes three axis rotations and EulerAngles undoes
 * that same order, so the two must change together. Slerp and Angle both treat a quaternion and
 * its negation as one rotation.
 */
#include "platform/math.h"

#include <algorithm>

namespace mf {

Vec3 Vec3::Normalized() const {
    float length = Length();
    // A vector too short to give a direction yields the default Vec3 instead of a division by
    // almost zero.
    return length > 1e-12f ? *this / length : Vec3{};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {std::cos(half), n.x * s, n.y * s, n.z * s};
}

Quat Quat::Euler(Vec3 degrees) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
           AngleAxis(degrees.z, Vec3::Forward());
}

// Brings an angle into 0 up to 360: fmod keeps the sign, so -90 stays -90 and becomes 270, while
// 725 becomes 5.
static float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    // Values a hair under 360 read better as 0.
    return wrapped >= 359.9999f ? 0.0f : wrapped;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Y * X * Z: read the rotation matrix entries.
    float sin_x = 2.0f * (w * x - y * z);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    sin_x = std::clamp(sin_x, -1.0f, 1.0f);
    float ax, ay, az;
    if (std::fabs(sin_x) > 0.99999f) {
        // Gimbal lock: fold Z into Y.
        ax = std::copysign(90.0f, sin_x);
        // With X at 90 degrees either way, Y and Z turn about the same line and only their
        // combination can be recovered, so Y takes all of it.
        ay = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        az = 0;
    } else {
        ax = std::asin(sin_x) * kRadToDeg;
        ay = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        az = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {Wrap360(ax), Wrap360(ay), Wrap360(az)};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    // Rotates without building a matrix: with t = 2(u x v) the result is v + w t + u x t, which
    // holds only for a unit quaternion.
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

float Dot(Quat a, Quat b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

Quat Slerp(Quat a, Quat b, float t) {
    float cos_theta = Dot(a, b);
    // Negating one end keeps its rotation but makes the blend take the shorter way round.
    if (cos_theta < 0) {
        b = {-b.w, -b.x, -b.y, -b.z};
        cos_theta = -cos_theta;
    }
    float wa, wb;
    // Nearly equal rotations have a sine close to zero, which the other branch divides by; linear
    // weights are close enough here, and the normalisation below restores unit length.
    if (cos_theta > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float theta = std::acos(cos_theta);
        float sin_theta = std::sin(theta);
        wa = std::sin((1 - t) * theta) / sin_theta;
        wb = std::sin(t * theta) / sin_theta;
    }
    Quat q{a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
    float n = std::sqrt(Dot(q, q));
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

float Angle(Quat a, Quat b) {
    // The cap keeps acos in its domain after rounding. Identity against a 90 degree turn gives a
    // dot of about 0.707, so acos gives 45 and the result is 90.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 product;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, column);
            product.at(row, column) = sum;
        }
    return product;
}

Vec3 Mat4::TransformPoint(Vec3 p, float* w) const {
    auto row = [&](int r) { return at(r, 0) * p.x + at(r, 1) * p.y + at(r, 2) * p.z + at(r, 3); };
    // The fourth coordinate is handed back, not divided out, so a caller with a projection matrix
    // does that division itself.
    if (w) *w = row(3);
    return {row(0), row(1), row(2)};
}

}  // namespace mf
