#pragma once
// The garage camera's answer to a finger on the screen: while one finger drags, the view
// narrows from a field of view of 60 towards 50 (the car comes closer); otherwise it eases back
// to 60. The drag also sets the turn rate `x`, which turns the showroom's `VehicleModels` round
// their vertical axis: a slow turn of their own when nobody touches the screen, faster with a
// drag, either way.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/Input.h"
#include "platform/registry/Describe.h"

namespace sk {
class Camera;
class SceneObject;
} // namespace sk

class RotateCamers : public sk::Component {
public:
    float cameraRotateSpeed = 5.f;
    sk::Ref<sk::SceneObject> VehicleModels;

    // Degrees per second the models turn for each unit of `x`.
    static constexpr float kTurnPerUnit = 24.f;

    void onUpdate() override;
    // The step of one frame of `dt` seconds on that camera.
    void step(const sk::Input& input, sk::Camera* camera, float dt);

    float turnRate() const { return x; }

    static void describe(sk::Describe<RotateCamers>& d);

private:
    sk::Camera* mainCamera() const;
    float x = 0.f;
};
