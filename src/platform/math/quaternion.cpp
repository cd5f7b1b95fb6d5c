/*
 * Builds rotations from an axis, Euler angles, a view direction or a pair of vectors, turns them
 * back into angles, and blends them. Quat::inverse and the product with a vector hold only for
 * unit length, so the builders answer zero-length input with identity and blends that add
 * components normalise again. LookRotation hands an orthonormal basis to fromBasis. Slerp and
 * RotateTowards share slerpUnclamped, which takes the shorter way round; the Vec3 Slerp treats
 * direction and length apart.
 */
#include "platform/math/quaternion.h"

#include <cmath>

#include "platform/math/matrix.h"

namespace norvo {
using namespace mathf;

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 a = axis.normalized();
  if (a.sqrMagnitude() == 0.0f) return identity();
  // A quaternion holds half the angle: 90 degrees about +Y gives h = 45 degrees and (0, 0.707, 0,
  // 0.707).
  float h = degrees * Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Euler(float pitch, float yaw, float roll) {
  return AngleAxis(yaw, Vec3::up()) * AngleAxis(pitch, Vec3::right()) * AngleAxis(roll, Vec3::forward());
}

Quat Quat::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

// Needs an orthonormal basis. Each branch derives one component from the diagonal, with s four
// times that component, and divides by s, so the branch is chosen to keep s away from zero. A half
// turn about Y has trace -1 and m11 = 1, which gives s = 4 and (0, 1, 0, 0).
static Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vec3 r = Cross(up, f);
  if (r.sqrMagnitude() < 1e-10f) {
    // Looking straight along `up`: any right vector perpendicular to f will do.
    r = Cross(std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f);
    r = Cross(f, r);
  }
  r = r.normalized();
  Vec3 u = Cross(f, r);
  return fromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized(), b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  float d = Dot(a, b);
  // For opposite vectors the cross product and 1 + d both vanish, so turn 180 degrees about an
  // axis perpendicular to a; the second cross product serves when a lies along X.
  if (d < -0.999999f) {
    Vec3 axis = Cross(Vec3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Cross(Vec3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vec3 Quat::eulerAngles() const {
  Mat4 m = Mat4::Rotate(*this);
  auto wrap = [](float deg) {
    float v = std::fmod(deg, 360.0f);
    if (v < 0) v += 360.0f;
    // Adding 360 to a tiny negative angle such as -0.00001 rounds to 360 itself, which must come
    // out as 0.
    if (v >= 359.9999f) v = 0.0f;
    return v;
  };
  // atan2 keeps the pitch precise near straight up or down, where asin loses digits.
  float cp = std::sqrt(m.at(1, 0) * m.at(1, 0) + m.at(1, 1) * m.at(1, 1));
  float pitch = std::atan2(-m.at(1, 2), cp);
  float yaw, roll;
  // Near straight up or down, yaw and roll turn about the same vertical axis, so the whole turn
  // goes to yaw.
  if (cp > 1e-5f) {
    yaw = std::atan2(m.at(0, 2), m.at(2, 2));
    roll = std::atan2(m.at(1, 0), m.at(1, 1));
  } else {
    yaw = std::atan2(-m.at(2, 0), m.at(0, 0));
    roll = 0.0f;
  }
  return {wrap(pitch * Rad2Deg), wrap(yaw * Rad2Deg), wrap(roll * Rad2Deg)};
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value; angles under about 0.16 degrees come
  // out as exactly 0.
  float d = std::fabs(Dot(a, b));
  return d > 0.999999f ? 0.0f : std::acos(std::fmin(d, 1.0f)) * 2.0f * Rad2Deg;
}

static Quat slerpUnclamped(Quat a, Quat b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Here sin(th) is too close to zero to divide by, and a normalised straight blend is nearly the
  // same.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return slerpUnclamped(a, b, Clamp01(t)); }

Quat Lerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  Quat c = Dot(a, b) < 0 ? Quat{-b.x, -b.y, -b.z, -b.w} : b;
  return Quat{a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t, a.z + (c.z - a.z) * t,
              a.w + (c.w - a.w) * t}
      .normalized();
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3; the cap at 1 prevents overshoot.
  return slerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Vec3 Slerp(Vec3 a, Vec3 b, float t) {
  t = Clamp01(t);
  float ma = a.magnitude(), mb = b.magnitude();
  if (ma < 1e-6f || mb < 1e-6f) return Lerp(a, b, t);
  Vec3 na = a / ma, nb = b / mb;
  float d = Clamp(Dot(na, nb), -1.0f, 1.0f);
  float th = std::acos(d) * t;
  Vec3 rel = (nb - na * d).normalized();
  // Parallel or opposite directions define no plane to turn in, so blend in a straight line.
  if (rel.sqrMagnitude() == 0.0f) return Lerp(a, b, t);
  Vec3 dir = na * std::cos(th) + rel * std::sin(th);
  return dir * (ma + (mb - ma) * t);
}

}  // namespace norvo
