#pragma once
// The driving camera: sits behind and above the active player vehicle (or `target`) and follows
// it smoothly, looking at a point above the car. It draws from the car's interpolated pose,
// so it stays smooth between physics steps. It drops back a little as the car speeds up
// (`speedDistance` more at `speedForFullDistance`), never goes below `groundClearance` over
// the ground or behind a solid between it and the car. A jump of more than `snapDistance`
// (a teleport) is followed at once.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

namespace sk {

class SceneObject;

class ChaseCamera : public Component {
public:
    Ref<SceneObject> target;     // empty: the active player vehicle
    float distance = 6.5f;       // metres behind
    float height = 2.4f;         // metres above
    float lookHeight = 1.f;      // the point looked at, above the car origin
    float damping = 6.f;         // position follow rate, 1/s
    float rotationDamping = 4.f; // heading follow rate, 1/s
    float snapDistance = 40.f;
    float speedDistance = 2.f;           // extra metres behind at speed
    float speedForFullDistance = 160.f;  // km/h
    float groundClearance = 0.6f;        // metres over the ground (or a roof) under the camera

    void onFirstFrame() override { snap_ = true; }
    void onLateUpdate() override;

private:
    bool snap_ = true;
    glm::vec3 heading_{0.f, 0.f, 1.f};
    float extra_ = 0.f; // the current speed-dependent extra distance
};

} // namespace sk
