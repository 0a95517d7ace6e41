/*
 * Each frame picks a camera and feeds it, the touch input and the frame time to `step`, which
 * eases the field of view and the turn rate `x` towards targets set by the touch, then turns the
 * models by that rate.
 */
#include "play/RotateCamers.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"
#include "platform/render/Render.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

void RotateCamers::describe(sk::Describe<RotateCamers>& d) {
    d.field("x", &RotateCamers::x)
        .field("cameraRotateSpeed", &RotateCamers::cameraRotateSpeed)
        .field("VehicleModels", &RotateCamers::VehicleModels);
}

// The camera on this object; without one, the camera that draws the world (the enabled one
// with the highest depth).
sk::Camera* RotateCamers::mainCamera() const {
    if (auto* own = object().getComponent<sk::Camera>()) return own;
    sk::Camera* best = nullptr;
    // The comparison is strict, so of two cameras with equal depth the first one visited wins.
    object().scene()->forEachComponent([&](sk::Component& c) {
        auto* cam = dynamic_cast<sk::Camera*>(&c);
        if (cam && cam->isActiveAndEnabled() && (!best || cam->depth > best->depth)) best = cam;
    });
    return best;
}

void RotateCamers::onUpdate() { step(runtime().input(), mainCamera(), time().deltaTime); }

void RotateCamers::step(const sk::Input& input, sk::Camera* camera, float dt) {
    // Two or more fingers count as none: the view widens and the models fall back to their idle
    // turn.
    const sk::Touch* one = input.touchCount() == 1 ? input.touch(0) : nullptr;
    const bool moving = one && one->phase == sk::TouchPhase::Moved;
    if (camera) {
        if (one) {
            // A finger held still leaves the view as it is.
            if (moving) {
                // Brings an outside value into range before easing: 70 becomes 60 at once, then
                // 59.8 after a frame of 0.02 s.
                camera->fieldOfView = std::clamp(camera->fieldOfView, 50.f, 60.f);
                camera->fieldOfView += (50.f - camera->fieldOfView) * std::clamp(dt, 0.f, 1.f);
            }
        } else {
            camera->fieldOfView += (60.f - camera->fieldOfView) * std::clamp(dt, 0.f, 1.f);
        }
    }
    // With the default speed a full drag aims at 10 either way, which is 240 degrees a second;
    // idle, or a finger held still, aims at 0.1, or 2.4 degrees.
    const float want = moving ? std::clamp(one->deltaPosition.x, -2.f, 2.f) * cameraRotateSpeed : cameraRotateSpeed * 0.02f;
    // The clamp stops a long frame from overshooting: at 0.5 s the factor would be 1.5, so `x`
    // lands on the target instead.
    x += (want - x) * std::clamp(3.f * dt, 0.f, 1.f);
    if (sk::SceneObject* models = VehicleModels.get())
        models->setLocalRotation(
            glm::normalize(glm::angleAxis(glm::radians(x * kTurnPerUnit * dt), glm::vec3(0.f, 1.f, 0.f)) * models->localRotation()));
}
