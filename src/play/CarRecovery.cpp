/*
 * Watches the car on each fixed step and remembers an upright pose from the road while all is
 * well. Falling below the limit or tipping over starts troubleTime, and a single good step clears
 * it, so only unbroken trouble reaches stuckTime and calls Recover. Recover can also be called
 * directly and uses the same saved pose.
 */
#include "play/CarRecovery.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/CarController.h"

#include <cmath>

void CarRecovery::describe(sk::Describe<CarRecovery>& d) {
    d.field("stuckTime", &CarRecovery::stuckTime)
        .field("belowGround", &CarRecovery::belowGround)
        .field("upsideDown", &CarRecovery::upsideDown)
        .field("recoveries", &CarRecovery::recoveries)
        .field("troubleTime", &CarRecovery::troubleTime)
        .method("Recover", &CarRecovery::Recover);
}

namespace {

// The rotation about the vertical only: the car's heading, upright.
glm::quat headingOf(const glm::quat& r) {
    const glm::vec3 f = r * glm::vec3(0.f, 0.f, 1.f);
    const float len = std::hypot(f.x, f.z);
    // atan2(x, z) measures yaw from +z: forward (1, 0, 0) gives 90 degrees. A nearly vertical nose
    // has no usable heading and gets 0.
    const float yaw = len > 1e-4f ? std::atan2(f.x, f.z) : 0.f;
    return glm::angleAxis(yaw, glm::vec3(0.f, 1.f, 0.f));
}

} // namespace

void CarRecovery::onFirstFrame() {
    // Gives Recover a pose to use before the first road sample.
    safePosition_ = object().position();
    safeRotation_ = headingOf(object().rotation());
}

void CarRecovery::onFixedUpdate() {
    sk::CarController* car = object().getComponent<sk::CarController>();
    sk::Rigidbody* rb = car ? car->rigidbody() : nullptr;
    if (!car || !rb || rb->isKinematic) {
        troubleTime = 0.f;
        return;
    }
    const float dt = time().fixedDeltaTime;
    const glm::vec3 at = object().position();
    const float up = object().up().y;
    // A NaN height fails the less-than test, so it needs its own check to count as trouble.
    const bool below = at.y < belowGround || !std::isfinite(at.y);
    const bool rolled = up < upsideDown;
    if (!below && !rolled) {
        troubleTime = 0.f;
        sinceSample_ += dt;
        // An up value above 0.9 means a tilt of less than about 26 degrees. sinceSample_ keeps
        // growing in the air, so a landing can be sampled at once.
        if (car->isGrounded && up > 0.9f && sinceSample_ >= 0.5f) {
            sinceSample_ = 0.f;
            safePosition_ = at;
            safeRotation_ = headingOf(object().rotation());
        }
        return;
    }
    troubleTime += dt;
    if (troubleTime >= stuckTime) Recover();
}

void CarRecovery::Recover() {
    sk::CarController* car = object().getComponent<sk::CarController>();
    if (!car) return;
    troubleTime = 0.f;
    recoveries += 1;
    sk::Log::write("CarRecovery: " + object().path() + " put back on the road");
    car->teleport(safePosition_ + glm::vec3(0.f, 0.3f, 0.f), safeRotation_);
}
