#pragma once
// 4x4 matrices, column vectors (p' = M * p), stored column-major so they can go to OpenGL as is.
#include "platform/math/quaternion.h"

namespace norvo {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 Identity() { return {}; }
  static Mat4 Translate(Vec3 t);
  static Mat4 Rotate(const Quat& q);
  static Mat4 Scale(Vec3 s);
  static Mat4 TRS(Vec3 t, const Quat& r, Vec3 s);
  // Left-handed perspective projection (camera looks along +Z) mapping depth to OpenGL's -1..1.
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
  static Mat4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const;
  Vec4 operator*(Vec4 v) const;
  Vec3 MultiplyPoint(Vec3 p) const;   // with perspective divide
  Vec3 MultiplyPoint3x4(Vec3 p) const;
  Vec3 MultiplyVector(Vec3 v) const;
  Mat4 inverse() const;  // zero matrix when singular
  Mat4 transpose() const;
};

}  // namespace norvo
