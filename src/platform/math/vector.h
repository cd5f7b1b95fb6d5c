/*
 * Small value types for 2, 3 and 4 components, with free functions for products, blending,
 * projection and angles. Operations return new values; the compound assignments of Vec3 change it
 * in place. Those that divide by a length test it first and return zero, the input or the target
 * instead, while the plain division operators do not check. Quat and the navigation code build on
 * Vec3.
 */
#pragma once
// Vectors in the engine's convention: +X right, +Y up, +Z forward (left-handed).
#include <cmath>

#include "platform/math/mathf.h"

namespace norvo {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  Vec2 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec2{};
  }
};

struct Vec3 {
  // Keep x, y, z adjacent and in this order: the navigation code passes &v.x to Detour as an array
  // of three floats.
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  // No range check: an index other than 0 or 1 reads z.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  // Unit vector, or zero for a vector too short to have a direction.
  Vec3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vec3{};
  }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

inline constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order decides the sign: Cross(up, forward) is right, (0,1,0) x (0,0,1) = (1,0,0), and
// LookRotation relies on this.
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
// t is clamped to 0..1, so the result never leaves the segment; LerpUnclamped extrapolates.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * mathf::Clamp01(t); }
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float m = d.magnitude();
  // Returning target itself gives an exact arrival without overshoot, and the second test avoids
  // dividing by a zero distance.
  if (m <= maxDelta || m < 1e-6f) return target;
  return current + d / m * maxDelta;
}
inline Vec3 ClampMagnitude(Vec3 v, float maxLength) {
  float m = v.magnitude();
  return m > maxLength && m > 0 ? v / m * maxLength : v;
}
inline Vec3 Project(Vec3 v, Vec3 onNormal) {
  // Dividing by the squared length lets onNormal have any length. Projecting (3,4,0) on (2,0,0)
  // gives d = 4, factor 6/4 and (3,0,0).
  float d = Dot(onNormal, onNormal);
  return d < 1e-12f ? Vec3{} : onNormal * (Dot(v, onNormal) / d);
}
// With a near-zero normal Project returns zero, so v comes back unchanged.
inline Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }
// The normal must have unit length: (1,-1,0) on (0,1,0) has dot -1 and gives (1,1,0).
inline Vec3 Reflect(Vec3 dir, Vec3 normal) { return dir - normal * (2.0f * Dot(dir, normal)); }
// Unsigned angle between two directions in degrees, 0 when either is zero.
inline float Angle(Vec3 a, Vec3 b) {
  float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (d < 1e-12f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos returns NaN, hence the clamp.
  return std::acos(mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * mathf::Rad2Deg;
}
// fmin and fmax return the other operand when one is NaN, so a NaN component does not replace a
// number in running bounds.
inline Vec3 Min(Vec3 a, Vec3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
inline Vec3 Max(Vec3 a, Vec3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vec4&) const = default;
};

}  // namespace norvo
