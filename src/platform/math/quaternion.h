#pragma once
// Rotations. Euler angles are (pitch about X, yaw about Y, roll about Z) in degrees, applied
// roll first, then pitch, then yaw: Euler(p, y, r) == AngleAxis(y, up) * AngleAxis(p, right) *
// AngleAxis(r, forward). Positive yaw turns +Z towards +X; positive pitch turns +Z towards -Y.
#include "platform/math/vector.h"

namespace norvo {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  static Quat AngleAxis(float degrees, Vec3 axis);
  static Quat Euler(float pitch, float yaw, float roll);
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
  // Turns +Z onto `forward` keeping +Y as close to `up` as possible; identity for a zero forward.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::up());
  static Quat FromToRotation(Vec3 from, Vec3 to);

  // Euler angles in [0, 360) each, in the order (pitch, yaw, roll).
  Vec3 eulerAngles() const;
  Quat normalized() const;
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only

  constexpr Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  constexpr Vec3 operator*(Vec3 v) const {
    // v' = v + 2w(q×v) + 2q×(q×v)
    Vec3 q{x, y, z};
    Vec3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
  }
  constexpr bool operator==(const Quat&) const = default;
};

inline constexpr float Dot(const Quat& a, const Quat& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat Lerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Spherical interpolation of directions (magnitudes interpolate linearly).
Vec3 Slerp(Vec3 a, Vec3 b, float t);

}  // namespace norvo
