/*
 * Each late update flattens the target's forward direction to a heading and eases the camera
 * towards a spot behind and above it. heading_ and extra_ carry the smoothed direction and speed
 * distance from frame to frame, while snap_ skips the easing once. Obstacles correct the wanted
 * spot before the easing, so they move the goal and the camera follows.
 */
#include "platform/vehicle/ChaseCamera.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <algorithm>
#include <cmath>

namespace sk {

void ChaseCamera::onLateUpdate() {
    SceneObject* t = target.get();
    if (!t) {
        CarController* car = VehicleSceneManager::player();
        t = car ? car->objectPtr() : nullptr;
    }
    if (!t) return;
    glm::vec3 pos;
    glm::quat rot;
    if (PhysicsWorld* w = PhysicsWorld::find(runtime()))
        w->drawPose(*t, pos, rot); // interpolated between physics steps: no stepping jitter
    else {
        pos = t->position();
        rot = t->rotation();
    }
    glm::vec3 fwd = rot * glm::vec3(0.f, 0.f, 1.f);
    fwd.y = 0.f;
    // A car pointing straight up or down has no horizontal direction to normalise, so the last
    // heading stands in.
    if (glm::length(fwd) < 1e-3f) fwd = heading_;
    fwd = glm::normalize(fwd);

    const float dt = time().deltaTime;
    SceneObject& self = object();
    const glm::vec3 focus = pos + glm::vec3(0.f, lookHeight, 0.f);
    PhysicsWorld* world = PhysicsWorld::find(runtime());
    // Keeps a camera spot out of the ground and on the car's side of walls.
    auto clear = [&](glm::vec3 at) {
        if (!world) return at;
        RaycastHit hit;
        const glm::vec3 toCam = at - focus;
        const float len = glm::length(toCam);
        if (len > 1e-3f && world->raycast(focus, toCam / len, len, &hit, t))
            at = focus + toCam / len * std::max(hit.distance - 0.3f, 0.5f);
        // Starting 2 m up finds ground the spot has sunk less than 2 m under; the ray ends
        // groundClearance below the spot, beyond which no lift is needed.
        if (world->raycast(at + glm::vec3(0.f, 2.f, 0.f), {0.f, -1.f, 0.f}, 2.f + groundClearance, &hit, t))
            at.y = std::max(at.y, hit.point.y + groundClearance);
        return at;
    };
    float kmh = 0.f;
    if (CarController* car = t->getComponent<CarController>()) kmh = car->speed;
    const float extraTarget = speedDistance * std::clamp(kmh / std::max(speedForFullDistance, 1.f), 0.f, 1.f);
    // The camera's own offset is added to the limit: 40 + 6.5 + 2 + 2.4 = 50.9 m with the
    // defaults.
    if (snap_ || glm::length(self.position() - pos) > snapDistance + distance + speedDistance + height) {
        heading_ = fwd;
        extra_ = extraTarget;
        self.setPosition(clear(pos - heading_ * (distance + extra_) + glm::vec3(0.f, height, 0.f)));
        self.lookAt(focus);
        snap_ = false;
        return;
    }
    // The exponential makes easing independent of frame rate: towards a fixed goal, two steps of
    // dt cover as much as one of 2 dt.
    extra_ += (extraTarget - extra_) * (1.f - std::exp(-1.5f * dt));
    // The tiny x offset keeps normalize from a zero vector when opposite headings blend to
    // nothing.
    heading_ = glm::normalize(glm::mix(heading_, fwd, 1.f - std::exp(-rotationDamping * dt)) + glm::vec3(1e-6f, 0.f, 0.f));
    const glm::vec3 desired = clear(pos - heading_ * (distance + extra_) + glm::vec3(0.f, height, 0.f));
    glm::vec3 next = glm::mix(self.position(), desired, 1.f - std::exp(-damping * dt));
    // The follow lag never leaves the camera under the ground it is meant to be over.
    next.y = std::max(next.y, desired.y - height * 0.5f);
    self.setPosition(next);
    self.lookAt(focus);
}

} // namespace sk
