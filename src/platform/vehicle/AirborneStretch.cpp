/*
 * Decides at take-off whether the flight counts and holds that answer: wall contact in mid-air
 * leaves it alone, and landing or a reset clears it.
 */
#include "platform/vehicle/AirborneStretch.h"

#include <algorithm>

namespace sk {

void AirborneStretch::step(float dt, bool anyWheelGrounded, bool touchingWall) {
    wallTimer_ = touchingWall ? kWallMemory : std::max(wallTimer_ - dt, 0.f);
    if (anyWheelGrounded) active_ = false;
    else if (!airborne_) active_ = wallTimer_ <= 0.f; // the moment of take-off decides
    airborne_ = !anyWheelGrounded;
}

void AirborneStretch::reset() {
    active_ = airborne_ = false;
    wallTimer_ = 0.f;
}

} // namespace sk
