#include "platform/vehicle/ChaseCamera.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Render.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

constexpr float kMinBoom = 0.8f;   // the camera never comes closer to the point looked at
constexpr float kSkin = 0.15f;     // and never closer than this to a solid in the way
constexpr float kPullInRate = 14.f; // 1/s
constexpr float kEaseOutRate = 1.5f; // 1/s
constexpr float kClearHold = 0.3f; // s the way must stay clear before the camera eases out

} // namespace

void ChaseCamera::onFirstFrame() {
    snap_ = true;
    if (const Camera* cam = object().getComponent<Camera>()) baseFieldOfView_ = fieldOfView_ = cam->fieldOfView;
}

// Keeps a camera spot over the ground (or a roof) under it.
glm::vec3 ChaseCamera::clearOfGround(PhysicsWorld* world, glm::vec3 at, const SceneObject* car) const {
    RaycastHit hit;
    if (world && world->raycast(at + glm::vec3(0.f, 2.f, 0.f), {0.f, -1.f, 0.f}, 2.f + groundClearance, &hit, car))
        at.y = std::max(at.y, hit.point.y + groundClearance);
    return at;
}

// How far the camera may be from the point looked at towards `to`: rays along the middle of
// the view and its edges (a camera is not a point: its near plane has a width), each short by
// the margin of the nearest solid they meet.
float ChaseCamera::freeBoom(PhysicsWorld* world, const glm::vec3& focus, const glm::vec3& to,
                            const SceneObject* car) const {
    const glm::vec3 toCam = to - focus;
    const float len = glm::length(toCam);
    if (!world || len < 1e-3f) return len;
    const glm::vec3 dir = toCam / len;
    glm::vec3 side = glm::cross(dir, glm::vec3(0.f, 1.f, 0.f));
    side = glm::length(side) > 1e-3f ? glm::normalize(side) : glm::vec3(1.f, 0.f, 0.f);
    const glm::vec3 up = glm::cross(side, dir);
    const glm::vec3 ends[5] = {to, to + side * 0.35f, to - side * 0.35f, to + up * 0.25f, to - up * 0.25f};
    float free = len;
    for (const glm::vec3& end : ends) {
        const glm::vec3 ray = end - focus;
        const float l = glm::length(ray);
        RaycastHit hit;
        if (world->raycast(focus, ray / l, l, &hit, car))
            free = std::min(free, hit.distance * (len / l) - wallMargin);
    }
    return std::max(free, kMinBoom);
}

// In quickly when something is in the way (and never behind it), out slowly once it is gone.
void ChaseCamera::pullIn(float free, float wanted, float dt) {
    const float hardLimit = std::max(free + wallMargin - kSkin, kMinBoom);
    if (free < boom_) {
        clearFor_ = 0.f;
        boom_ += (free - boom_) * (1.f - std::exp(-kPullInRate * dt));
        boom_ = std::min(boom_, hardLimit);
    } else if (boom_ < wanted) {
        clearFor_ += dt;
        if (clearFor_ >= kClearHold) boom_ += (std::min(free, wanted) - boom_) * (1.f - std::exp(-kEaseOutRate * dt));
    }
    boom_ = std::clamp(boom_, std::min(kMinBoom, wanted), wanted);
}

// A short shake at each new hit of the car, fading out.
glm::vec3 ChaseCamera::shake(const CarController* car, float dt) {
    if (car) {
        if (seenImpacts_ >= 0 && car->impacts > seenImpacts_) {
            const float full = std::max(car->mass, 1.f) * (30.f / 3.6f);
            shakeAmount_ = std::max(shakeStrength, 0.f) * std::clamp(car->lastImpactImpulse / full, 0.2f, 1.f);
            shakeLeft_ = std::max(shakeTime, 0.01f);
        }
        seenImpacts_ = car->impacts;
    }
    if (shakeLeft_ <= 0.f) return glm::vec3(0.f);
    shakeLeft_ = std::max(shakeLeft_ - dt, 0.f);
    shakeClock_ += dt;
    const float fade = shakeLeft_ / std::max(shakeTime, 0.01f);
    const float a = shakeAmount_ * fade * fade;
    return a * glm::vec3(std::sin(shakeClock_ * 71.f), std::sin(shakeClock_ * 53.f + 1.3f), std::sin(shakeClock_ * 61.f + 2.1f) * 0.5f);
}

// A slightly wider view at speed, eased so it never pumps with the throttle.
void ChaseCamera::widenView(float kmh, float dt) {
    Camera* cam = object().getComponent<Camera>();
    if (!cam || baseFieldOfView_ <= 0.f) return;
    const float x = std::clamp((kmh - 40.f) / std::max(speedForFullView - 40.f, 1.f), 0.f, 1.f);
    const float target = baseFieldOfView_ + speedFieldOfView * x * x * (3.f - 2.f * x);
    fieldOfView_ += (target - fieldOfView_) * (1.f - std::exp(-1.5f * dt));
    cam->fieldOfView = fieldOfView_;
}

void ChaseCamera::onLateUpdate() {
    SceneObject* t = target.get();
    if (!t) {
        CarController* car = VehicleSceneManager::player();
        t = car ? car->objectPtr() : nullptr;
    }
    if (!t) return;
    PhysicsWorld* world = PhysicsWorld::find(runtime());
    const PhysicsWorld::RayBatch rays(world); // nothing below moves anything before the last ray
    glm::vec3 pos;
    glm::quat rot;
    if (world)
        world->drawPose(*t, pos, rot); // interpolated between physics steps: no stepping jitter
    else {
        pos = t->position();
        rot = t->rotation();
    }
    glm::vec3 fwd = rot * glm::vec3(0.f, 0.f, 1.f);
    fwd.y = 0.f;
    if (glm::length(fwd) < 1e-3f) fwd = heading_;
    fwd = glm::normalize(fwd);

    const float dt = time().deltaTime;
    SceneObject& self = object();
    const glm::vec3 focus = pos + glm::vec3(0.f, lookHeight, 0.f);
    const CarController* car = t->getComponent<CarController>();
    const float kmh = car ? car->speed : 0.f;
    const float extraTarget = speedDistance * std::clamp(kmh / std::max(speedForFullDistance, 1.f), 0.f, 1.f);
    const bool jumped = glm::length(follow_ - pos) > snapDistance + distance + speedDistance + height;
    if (snap_ || jumped) {
        heading_ = fwd;
        extra_ = extraTarget;
        follow_ = clearOfGround(world, pos - heading_ * (distance + extra_) + glm::vec3(0.f, height, 0.f), t);
        boom_ = glm::length(follow_ - focus);
        clearFor_ = kClearHold;
        snap_ = false;
    } else {
        extra_ += (extraTarget - extra_) * (1.f - std::exp(-1.5f * dt));
        heading_ = glm::normalize(glm::mix(heading_, fwd, 1.f - std::exp(-rotationDamping * dt)) + glm::vec3(1e-6f, 0.f, 0.f));
        const glm::vec3 desired = clearOfGround(world, pos - heading_ * (distance + extra_) + glm::vec3(0.f, height, 0.f), t);
        follow_ = glm::mix(follow_, desired, 1.f - std::exp(-damping * dt));
        // The follow lag never leaves the camera under the ground it is meant to be over.
        follow_.y = std::max(follow_.y, desired.y - height * 0.5f);
    }
    const glm::vec3 toFollow = follow_ - focus;
    const float wanted = glm::length(toFollow);
    const glm::vec3 dir = wanted > 1e-3f ? toFollow / wanted : -heading_;
    pullIn(freeBoom(world, focus, follow_, t), wanted, dt);
    self.setPosition(clearOfGround(world, focus + dir * boom_, t) + shake(car, dt));
    self.lookAt(focus);
    widenView(kmh, dt);
}

} // namespace sk
