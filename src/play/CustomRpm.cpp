#include "play/CustomRpm.h"

#include "platform/core/EulerAngles.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/CarDashboard.h"

#include <cmath>

void CustomRpm::describe(sk::Describe<CustomRpm>& d) {
    d.field("RpmNeedle", &CustomRpm::RpmNeedle)
        .field("minR", &CustomRpm::minR)
        .field("totaldiff", &CustomRpm::totaldiff)
        .field("divf", &CustomRpm::divf)
        .field("rotation", &CustomRpm::rotation)
        .field("dashboard", &CustomRpm::dashboard);
}

float CustomRpm::turnedBelowZero(float z) {
    float d = 360.f - sk::wrapDegrees(z);
    // At rest the angle reads 0 (or a hair above it): that is no turn, not a whole one.
    if (d > 359.f) d -= 360.f;
    return d;
}

float CustomRpm::needleAngle(float z, float minR, float divf) {
    return divf != 0.f ? minR - turnedBelowZero(z) / divf : minR;
}

void CustomRpm::onFirstFrame() {
    totaldiff = std::abs(minR) * 2.f;
    // With minR 120 the sweep is 240 and divf 0.75, so a source turn of 90 gives 120 and the
    // needle stands at 0.
    divf = totaldiff != 0.f ? 180.f / totaldiff : 0.f;
}

void CustomRpm::onUpdate() {
    sk::CarDashboard* dash = dashboard.get();
    sk::SceneObject* source = dash ? dash->RPMNeedle.get() : nullptr;
    sk::SceneObject* needle = RpmNeedle.get();
    if (!source || !needle) return;
    // The same dashboard needle, the same settings and our needle as we left it: nothing to do.
    const glm::quat from = source->rotation();
    if (copied_.known && copied_.source == from && copied_.needle == needle->localRotation() && copied_.minR == minR &&
        copied_.divf == divf && copied_.rotation == rotation)
        return;
    const float z = sk::eulerDegrees(from).z;
    rotation = divf != 0.f ? turnedBelowZero(z) / divf : 0.f;
    glm::vec3 e = sk::eulerDegrees(needle->localRotation());
    e.z = minR - rotation;
    needle->setLocalRotation(sk::fromEulerDegrees(e));
    copied_ = Copied{from, needle->localRotation(), minR, divf, rotation, true};
}
