#pragma once
// A capsule moving in a straight line against triangles, solved in closed form.
//
// Bullet casts a capsule against each triangle of a height field by conservative advancement,
// and every step of it that ends within the shapes' margins runs a penetration solver: a
// character's sweep over the ground cost tens of thousands of instructions per triangle. The
// set of capsule centres that touch a triangle is the triangle swept along the capsule's axis
// (a prism) grown by the radius; its first point on the centre's path is the nearest of a few
// planes, cylinders and spheres.
//
// Two characters' capsules are both upright: one moving against the other, or resting in it, is
// a point against a single upright capsule (the radii and the half heights added), which Bullet
// answered with its iterative convex cast and a penetration solver.
#include <btBulletCollisionCommon.h>

#include <optional>

namespace norvo::physics {

struct CapsuleCast {
  btVector3 start;       // centre of the capsule where the motion begins
  btVector3 motion;
  btVector3 axis;        // unit vector from the lower cap's centre to the upper one's
  btScalar halfHeight;   // from the centre to either cap's centre
  btScalar radius;
};

struct CapsuleCastHit {
  btScalar fraction;     // of the motion, where the capsule first touches
  btVector3 normal;      // unit, from the triangle towards the capsule
  btVector3 point;       // where they touch, on the triangle
};

// Whether the capsule, anywhere along its motion, comes within its radius of the triangle's
// plane: if not, it cannot touch the triangle. Most triangles under a capsule walking level,
// going up or standing are such.
bool CapsuleReachesPlane(const CapsuleCast& cast, const btVector3* triangle);

// The first touch before `maxFraction` whose normal opposes the motion by more than
// `minApproach` (its dot product with the motion's direction is below -minApproach). A capsule
// that starts touching and moves further in is hit at fraction 0; one moving out is not.
std::optional<CapsuleCastHit> CastCapsuleOnTriangle(const CapsuleCast& cast, const btVector3* triangle,
                                                    btScalar maxFraction, btScalar minApproach);

// An upright capsule (its axis the world's up) where it stands.
struct UprightCapsule {
  btVector3 centre;
  btScalar halfHeight;  // from the centre to either cap's centre
  btScalar radius;
};

// The first touch of `moving`, going by `motion`, on `still`, as CastCapsuleOnTriangle answers it
// (the same fractions, `minApproach` and touches at the start); the point is on `still`.
std::optional<CapsuleCastHit> CastCapsuleOnCapsule(const UprightCapsule& moving, const btVector3& motion,
                                                   const UprightCapsule& still, btScalar maxFraction,
                                                   btScalar minApproach);

struct CapsulePenetration {
  btScalar depth;   // how far `a` is in `b`; not positive when apart
  btVector3 push;   // unit, the way out for `a`; level when their axes meet
};
CapsulePenetration PenetrationOfCapsules(const UprightCapsule& a, const UprightCapsule& b);

}  // namespace norvo::physics
