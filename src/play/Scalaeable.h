#pragma once
// Scales its object by how far it lies to the right (+x) of a pivot: at the pivot it keeps
// `defaultScale`, and it grows evenly until, `inverseFrequency` units or more to the right, it
// is `scaleMagnitude` bigger on every axis. Left of the pivot its scale is left as it was.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>

#include <optional>

namespace sk {
class SceneObject;
}

class Scalaeable : public sk::Component {
public:
    sk::Ref<sk::SceneObject> centrePivot;
    float inverseFrequency = 20.f;
    float scaleMagnitude = 0.75f;
    float rectDiff = 0.f;
    glm::vec3 defaultScale{1.f};

    void onUpdate() override;

    // The scale for an object `offset` units right of the pivot; nothing when it stays as it is.
    static std::optional<glm::vec3> scaleFor(float offset, float inverseFrequency, float scaleMagnitude,
                                             const glm::vec3& defaultScale);

    static void describe(sk::Describe<Scalaeable>& d);
};
