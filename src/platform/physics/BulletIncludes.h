#pragma once
// Bullet, for the physics and vehicle sources only (never included by a public header). The
// library's headers are not warning-clean under our flags, so they are read as system headers.
#pragma GCC system_header
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk::bt {
inline btVector3 v(const glm::vec3& a) { return btVector3(a.x, a.y, a.z); }
inline glm::vec3 v(const btVector3& a) { return glm::vec3(a.x(), a.y(), a.z()); }
inline btQuaternion q(const glm::quat& a) { return btQuaternion(a.x, a.y, a.z, a.w); }
inline glm::quat q(const btQuaternion& a) { return glm::quat(a.w(), a.x(), a.y(), a.z()); }
inline btTransform pose(const glm::vec3& p, const glm::quat& r) { return btTransform(q(r), v(p)); }
} // namespace sk::bt
