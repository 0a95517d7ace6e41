/*
 * Each frame measures the object's world x offset from the pivot and lets `scaleFor` turn it into
 * a local scale, or into nothing when the scale must stay. Without a pivot nothing changes.
 */
#include "play/Scalaeable.h"

#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cmath>

void Scalaeable::describe(sk::Describe<Scalaeable>& d) {
    d.field("centrePivot", &Scalaeable::centrePivot)
        .field("inverseFrequency", &Scalaeable::inverseFrequency)
        .field("scaleMagnitude", &Scalaeable::scaleMagnitude)
        .field("rectDiff", &Scalaeable::rectDiff)
        .field("defaultScale", &Scalaeable::defaultScale);
}

std::optional<glm::vec3> Scalaeable::scaleFor(float offset, float inverseFrequency, float scaleMagnitude,
                                              const glm::vec3& defaultScale) {
    // A zero span would divide by zero: such an object keeps its scale.
    if (inverseFrequency == 0.f || !std::isfinite(inverseFrequency)) return std::nullopt;
    // With the defaults, an offset of 10 gives a ratio of 0.5 and a scale of 1 + 0.5 * 0.75 =
    // 1.375 on each axis; 20 or more gives 1.75.
    const float ratio = offset / inverseFrequency;
    if (!(ratio >= 0.f)) return std::nullopt; // left of the pivot (or no number at all)
    return defaultScale + glm::vec3(1.f) * (std::clamp(ratio, 0.f, 1.f) * scaleMagnitude);
}

void Scalaeable::onUpdate() {
    sk::SceneObject* pivot = centrePivot.get();
    if (!pivot) return;
    const float offset = object().position().x - pivot->position().x;
    // Left of the pivot this raw ratio stays, -0.25 for an offset of -5; otherwise it is replaced
    // below by the growth added to the scale.
    if (inverseFrequency != 0.f) rectDiff = offset / inverseFrequency;
    if (auto scale = scaleFor(offset, inverseFrequency, scaleMagnitude, defaultScale)) {
        rectDiff = std::clamp(rectDiff, 0.f, 1.f) * scaleMagnitude;
        object().setLocalScale(*scale);
    }
}
