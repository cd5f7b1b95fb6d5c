#include "platform/physics/capsule_cast.h"

#include <algorithm>
#include <cmath>

namespace norvo::physics {

namespace {

// A point of the prism (the triangle swept along the axis) is y - u·axis for a triangle point y
// and a capsule axis offset u in [-h, h]; the capsule's centre touches y from there.
//
// Pieces of the grown prism are tested one by one; the path meets the whole first where it
// meets the nearest piece. A piece the centre starts in counts as met at 0, the one nearest its
// surface standing for the contact.
class TriangleCast {
 public:
  TriangleCast(const CapsuleCast& c, const btVector3* tri) : c_(c), tri_(tri) {}

  std::optional<CapsuleCastHit> Run(btScalar maxFraction, btScalar minApproach) {
    limit_ = maxFraction;
    if (!CapsuleReachesPlane(c_, tri_) || BeyondAnEdge()) return std::nullopt;
    const btVector3 lift = c_.axis * c_.halfHeight;
    const btVector3 top[3] = {tri_[0] - lift, tri_[1] - lift, tri_[2] - lift};     // u = +h
    const btVector3 bottom[3] = {tri_[0] + lift, tri_[1] + lift, tri_[2] + lift};  // u = -h
    Face(top, 3, [&](const btVector3& q) { return q + lift; });
    Face(bottom, 3, [&](const btVector3& q) { return q - lift; });
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      const btVector3 side[4] = {top[i], top[j], bottom[j], bottom[i]};
      const btVector3 p = tri_[i], e = tri_[j] - tri_[i];
      Face(side, 4, [&](const btVector3& q) { return OnEdge(p, e, q); });
      Cylinder(top[i], top[j], [&](const btVector3& q) { return q + lift; });
      Cylinder(bottom[i], bottom[j], [&](const btVector3& q) { return q - lift; });
      const btVector3 corner = tri_[i];
      auto toCorner = [&](const btVector3&) { return corner; };
      Cylinder(top[i], bottom[i], toCorner);
      Sphere(top[i], toCorner);
      Sphere(bottom[i], toCorner);
    }
    if (!found_) return std::nullopt;
    const btVector3 dir = c_.motion.normalized();
    if (best_.normal.dot(dir) >= -minApproach) return std::nullopt;
    return best_;
  }

 private:
  btVector3 At(btScalar t) const { return c_.start + c_.motion * t; }

  // Whether the swept capsule stays more than its radius beyond one of the edges, outside the
  // half-space on the edge square to the triangle that holds it: most triangles of a height field
  // near a capsule are its neighbours across an edge.
  bool BeyondAnEdge() const {
    const btVector3 n = (tri_[1] - tri_[0]).cross(tri_[2] - tri_[0]);
    const btVector3 lift = c_.axis * c_.halfHeight, end = c_.start + c_.motion;
    const btVector3 ends[4] = {c_.start + lift, c_.start - lift, end + lift, end - lift};
    const btScalar clear = c_.radius * btScalar(1.0001);  // never a touch rounding could make
    for (int i = 0; i < 3; ++i) {
      btVector3 out = (tri_[(i + 1) % 3] - tri_[i]).cross(n);
      const btScalar len = out.length();
      if (len <= SIMD_EPSILON) return false;
      out /= len;
      if (std::all_of(std::begin(ends), std::end(ends), [&](const btVector3& p) { return (p - tri_[i]).dot(out) > clear; }))
        return true;
    }
    return false;
  }

  // The triangle point an edge of the sides stands for: the nearest on the edge's line along
  // the axis.
  btVector3 OnEdge(const btVector3& p, const btVector3& e, const btVector3& q) const {
    const btVector3 w = q - p;
    const btScalar ee = e.dot(e), ea = e.dot(c_.axis);
    const btScalar den = ee - ea * ea;
    const btScalar s = den > SIMD_EPSILON ? (w.dot(e) - w.dot(c_.axis) * ea) / den : 0;
    return p + e * btClamped(s, btScalar(0), btScalar(1));
  }

  // `distance` (from the centre to the piece's core) orders pieces met at the same fraction.
  template <class ToTriangle>
  void Offer(btScalar t, btScalar distance, const btVector3& q, const btVector3& fallbackNormal, ToTriangle toTriangle) {
    if (!(t < limit_)) return;
    if (found_ && (t > best_.fraction || (t == best_.fraction && distance >= bestDistance_))) return;
    btVector3 n = At(t) - q;
    const btScalar len = n.length();
    if (len > c_.radius * btScalar(1e-4))
      n /= len;
    else if (fallbackNormal.length2() > 0)
      n = fallbackNormal;
    else
      return;
    found_ = true;
    best_ = {t, n, toTriangle(q)};
    bestDistance_ = distance;
  }

  template <class ToTriangle>
  void Sphere(const btVector3& p, ToTriangle toTriangle) {
    const btVector3 m = c_.start - p;
    const btScalar r2 = c_.radius * c_.radius;
    const btScalar cc = m.dot(m) - r2;
    if (cc <= 0) return Offer(0, m.length(), p, btVector3(0, 0, 0), toTriangle);
    const btScalar a = c_.motion.dot(c_.motion), b = m.dot(c_.motion);
    if (b >= 0 || a <= SIMD_EPSILON) return;
    const btScalar disc = b * b - a * cc;
    if (disc < 0) return;
    Offer((-b - std::sqrt(disc)) / a, c_.radius, p, btVector3(0, 0, 0), toTriangle);
  }

  // The cylinder around the segment from p to p2, without its ends (the spheres are those).
  template <class ToTriangle>
  void Cylinder(const btVector3& p, const btVector3& p2, ToTriangle toTriangle) {
    const btVector3 e = p2 - p;
    const btScalar l2 = e.dot(e);
    if (l2 <= SIMD_EPSILON) return;
    const btVector3 m = c_.start - p;
    const btScalar ms = m.dot(e) / l2, ds = c_.motion.dot(e) / l2;
    const btVector3 mp = m - e * ms, dp = c_.motion - e * ds;
    const btScalar cc = mp.dot(mp) - c_.radius * c_.radius;
    if (cc <= 0) {
      if (ms >= 0 && ms <= 1) Offer(0, mp.length(), p + e * ms, btVector3(0, 0, 0), toTriangle);
      return;
    }
    const btScalar a = dp.dot(dp), b = mp.dot(dp);
    if (b >= 0 || a <= SIMD_EPSILON) return;
    const btScalar disc = b * b - a * cc;
    if (disc < 0) return;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    const btScalar s = ms + ds * t;
    if (s < 0 || s > 1) return;
    Offer(t, c_.radius, p + e * s, btVector3(0, 0, 0), toTriangle);
  }

  // The convex polygon's face, grown by the radius on both sides.
  template <class ToTriangle>
  void Face(const btVector3* v, int count, ToTriangle toTriangle) {
    const btVector3 area = (v[1] - v[0]).cross(v[2] - v[0]);
    const btScalar len = area.length();
    if (len <= SIMD_EPSILON) return;
    const btVector3 n = area / len;
    const btScalar d0 = (c_.start - v[0]).dot(n), dn = c_.motion.dot(n);
    const btScalar side = d0 > 0 ? 1 : d0 < 0 ? -1 : (dn > 0 ? -1 : 1);
    const btScalar gap = side * d0, closing = -side * dn;
    btScalar t = 0;
    if (gap > c_.radius) {
      if (closing <= 0) return;
      t = (gap - c_.radius) / closing;
      if (!(t < limit_)) return;
    }
    const btVector3 q = At(t) - n * (d0 - closing * side * t);
    for (int i = 0; i < count; ++i)
      if ((v[(i + 1) % count] - v[i]).cross(q - v[i]).dot(area) < 0) return;
    Offer(t, t > 0 ? c_.radius : gap, q, n * side, toTriangle);
  }

  const CapsuleCast& c_;
  const btVector3* tri_;
  btScalar limit_ = 1;
  bool found_ = false;
  CapsuleCastHit best_{};
  btScalar bestDistance_ = 0;
};

}  // namespace

// The swept capsule is the hull of its caps' centres at both ends, grown by the radius: the
// plane is reached if that hull comes within the radius of it on either side.
bool CapsuleReachesPlane(const CapsuleCast& c, const btVector3* tri) {
  const btVector3 area = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
  const btScalar len = area.length();
  if (len <= SIMD_EPSILON) return true;
  const btVector3 n = area / len;
  const btVector3 lift = c.axis * c.halfHeight, end = c.start + c.motion;
  btScalar lo = BT_LARGE_FLOAT, hi = -BT_LARGE_FLOAT;
  for (const btVector3& p : {c.start + lift, c.start - lift, end + lift, end - lift}) {
    const btScalar d = (p - tri[0]).dot(n);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  return lo <= c.radius && hi >= -c.radius;
}

namespace {

// The point of an upright segment (centre at the origin, half height h) nearest to p.
btVector3 NearestOnAxis(const btVector3& p, btScalar h) { return {0, btClamped(p.y(), -h, h), 0}; }

// The direction from the segment's nearest point to p; a level one when p is on the axis (Bullet
// takes the same for capsules whose axes meet).
btVector3 AwayFromAxis(const btVector3& p, btScalar h) {
  const btVector3 away = p - NearestOnAxis(p, h);
  const btScalar len = away.length();
  return len > SIMD_EPSILON ? away / len : btVector3(-1, 0, 0);
}

// The first t >= 0 at which |m + d t| comes down to r; none when it starts within.
std::optional<btScalar> EntersSphere(const btVector3& m, const btVector3& d, btScalar r) {
  const btScalar a = d.dot(d), b = m.dot(d), c = m.dot(m) - r * r;
  if (c <= 0 || b >= 0 || a <= SIMD_EPSILON) return std::nullopt;
  const btScalar disc = b * b - a * c;
  if (disc < 0) return std::nullopt;
  return (-b - std::sqrt(disc)) / a;
}

}  // namespace

// In the still capsule's frame the moving centre is a point and the still capsule, grown by the
// moving one, is an upright capsule of the summed sizes: its side is a level circle moving up
// and down, its ends two spheres.
std::optional<CapsuleCastHit> CastCapsuleOnCapsule(const UprightCapsule& moving, const btVector3& motion,
                                                   const UprightCapsule& still, btScalar maxFraction,
                                                   btScalar minApproach) {
  const btScalar h = moving.halfHeight + still.halfHeight, r = moving.radius + still.radius;
  const btVector3 p = moving.centre - still.centre;
  const btScalar length = motion.length();
  if (length <= SIMD_EPSILON) return std::nullopt;
  const btVector3 dir = motion / length;
  btScalar t;
  if ((p - NearestOnAxis(p, h)).length2() <= r * r) {
    t = 0;
  } else {
    std::optional<btScalar> first;
    const btVector3 level(p.x(), 0, p.z()), levelMotion(motion.x(), 0, motion.z());
    if (auto side = EntersSphere(level, levelMotion, r); side && std::abs(p.y() + motion.y() * *side) <= h)
      first = side;
    for (const btScalar end : {h, -h})
      if (auto cap = EntersSphere(p - btVector3(0, end, 0), motion, r))
        if ((p.y() + motion.y() * *cap - end) * end >= 0 && (!first || *cap < *first)) first = cap;
    if (!first) return std::nullopt;
    t = *first;
  }
  if (!(t < maxFraction)) return std::nullopt;
  const btVector3 at = p + motion * t;
  const btVector3 normal = AwayFromAxis(at, h);
  if (normal.dot(dir) >= -minApproach) return std::nullopt;
  // Along their sides they touch on a line; the point of it at the moving centre's height.
  return CapsuleCastHit{t, normal, still.centre + NearestOnAxis(at, still.halfHeight) + normal * still.radius};
}

CapsulePenetration PenetrationOfCapsules(const UprightCapsule& a, const UprightCapsule& b) {
  const btScalar h = a.halfHeight + b.halfHeight;
  const btVector3 p = a.centre - b.centre;
  return {a.radius + b.radius - (p - NearestOnAxis(p, h)).length(), AwayFromAxis(p, h)};
}

std::optional<CapsuleCastHit> CastCapsuleOnTriangle(const CapsuleCast& cast, const btVector3* triangle,
                                                    btScalar maxFraction, btScalar minApproach) {
  return TriangleCast(cast, triangle).Run(maxFraction, minApproach);
}

}  // namespace norvo::physics
