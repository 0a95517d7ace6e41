#include "platform/vehicle/BrakeLight.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Render.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

namespace sk {

namespace {
constexpr float kBrakeOn = 0.1f;
} // namespace

CarController* BrakeLight::target() const {
    if (car) return car.get();
    if (auto* c = object().getComponentInParent<CarController>()) return c;
    return VehicleSceneManager::player();
}

void BrakeLight::onUpdate() {
    CarController* c = target();
    const bool braking = c && c->brakeInput >= kBrakeOn;
    const glm::vec4 colour = braking ? onColor : offColor;
    if (MeshRenderer* own = lightRenderer.get()) own->sharedMaterial().setColor("_EmissionColor", colour);
    if (Material* m = brakeMaterial.get()) m->setColor("_EmissionColor", braking ? glm::vec4(1.f, 0.f, 0.f, 1.f) : glm::vec4(0.f, 0.f, 0.f, 1.f));
}

} // namespace sk
