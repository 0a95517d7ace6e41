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
        .field("bellySpeed", &CarRecovery::bellySpeed)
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
    spots_[0] = Spot{object().position(), headingOf(object().rotation())};
    spotCount_ = 1;
    lastPosition_ = object().position();
}

bool CarRecovery::inTrouble() const {
    const sk::CarController* car = object().getComponent<sk::CarController>();
    const glm::vec3 at = object().position();
    if (at.y < belowGround || !std::isfinite(at.y)) return true;
    if (object().up().y < upsideDown) return true;
    // On its belly: no wheel touches anything while the body rests on something or hardly
    // moves (a car in the air touches nothing and is moving, at least downwards).
    for (int i = 0; i < 4; ++i)
        if (car->wheel(i).grounded) return false;
    const sk::Rigidbody* rb = car->rigidbody();
    return car->bodyInContact() || (rb && glm::length(rb->velocity) < bellySpeed);
}

void CarRecovery::sample(const sk::CarController& car) {
    sinceSample_ += time().fixedDeltaTime;
    if (!car.isGrounded || object().up().y <= 0.9f || sinceSample_ < 0.5f) return;
    sinceSample_ = 0.f;
    if (restart_) spotCount_ = 0;
    restart_ = false;
    spots_[spotCount_ % kSpots] = Spot{object().position(), headingOf(object().rotation())};
    spotCount_ += 1;
}

// The oldest place kept: about three seconds back on the way, before the hit or the kerb that
// got the car stuck.
CarRecovery::Spot CarRecovery::safeSpot() const {
    if (spotCount_ <= 0) return Spot{object().position(), headingOf(object().rotation())};
    const int oldest = spotCount_ <= kSpots ? 0 : spotCount_ % kSpots;
    return spots_[oldest];
}

void CarRecovery::onFixedUpdate() {
    sk::CarController* car = object().getComponent<sk::CarController>();
    sk::Rigidbody* rb = car ? car->rigidbody() : nullptr;
    if (!car || !rb || rb->isKinematic) {
        troubleTime = 0.f;
        return;
    }
    // After a teleport (a reset, an event's start) the way begins again at the first place
    // the car stands on its wheels; until then the places from before still count.
    const glm::vec3 at = object().position();
    if (glm::length(at - lastPosition_) > kTeleportDistance) {
        restart_ = true;
        sinceSample_ = 0.f; // the wheels' contacts are of the old place until the next step
    }
    lastPosition_ = at;
    if (!inTrouble()) {
        troubleTime = 0.f;
        sample(*car);
        return;
    }
    troubleTime += time().fixedDeltaTime;
    if (troubleTime >= stuckTime) Recover();
}

void CarRecovery::Recover() {
    sk::CarController* car = object().getComponent<sk::CarController>();
    if (!car) return;
    troubleTime = 0.f;
    recoveries += 1;
    sk::Log::write("CarRecovery: " + object().path() + " put back on the road");
    const Spot spot = safeSpot();
    car->teleport(spot.position + glm::vec3(0.f, 0.3f, 0.f), spot.rotation);
    // Start the way again from here: the next recovery goes no further back than this spot.
    spots_[0] = spot;
    spotCount_ = 1;
    sinceSample_ = 0.f;
    restart_ = false;
    lastPosition_ = object().position();
}
