#pragma once
// A curve of keys (time, value) with tangents, evaluated by cubic Hermite interpolation between
// neighbouring keys and held flat before the first and after the last key.
#include <initializer_list>
#include <vector>

namespace norvo {

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

struct Curve {
  std::vector<CurveKey> keys;  // in time order

  Curve() = default;
  Curve(std::initializer_list<CurveKey> k) : keys(k) {}
  float Evaluate(float time) const;
};

}  // namespace norvo
