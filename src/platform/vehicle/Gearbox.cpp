/*
 * Picks the gear afresh from speed while the engine runs, then eases the revs from their last
 * value.
 */
#include "platform/vehicle/Gearbox.h"

#include "platform/core/Saturate.h"

#include <algorithm>
#include <cmath>

namespace sk {

void Gearbox::step(const Settings& s, const Reading& r) {
    if (!r.engineRunning) {
        rpm_ = 0.f;
        return;
    }
    const int n = std::max(s.gears, 1);
    // The 0.999 cap keeps top speed in the last gear: 190 of 190 km/h over 5 gears gives 4.995, so
    // gear 5, not 6.
    const float f = std::clamp(r.speed / std::max(s.maxSpeed, 1.f), 0.f, 0.999f) * static_cast<float>(n);
    gear_ = r.forwardSpeed < -0.5f ? -1 : saturatingCast<int>(f) + 1;
    const float inGear = gear_ < 0 ? std::clamp(r.speed / std::max(s.maxReverseSpeed, 1.f), 0.f, 1.f) : f - std::floor(f);
    const float lift = std::clamp(r.throttle, 0.f, 1.f) * (r.grounded ? 0.15f : 0.8f);
    const float target = s.idleRPM + (s.maxRPM - s.idleRPM) * std::max(inGear, lift);
    rpm_ += (target - rpm_) * 0.25f;
}

} // namespace sk
