/*
 * Colours brake lights each frame from the brake input of one car. The result goes to the
 * component's own renderer, if set, and to a material reached by name through the registry.
 */
#include "platform/vehicle/BrakeLight.h"

#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"
#include "platform/render/Render.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

namespace sk {

namespace {
constexpr float kBrakeOn = 0.1f;
} // namespace

// Player.instance.brakeemission, when the game has registered it and it is set.
Material* BrakeLight::playerBrakeMaterial() {
    // This pointer is assigned last, so once set it vouches for the other two; a failed lookup is
    // tried again on the next call.
    if (!brakeEmission_) {
        const TypeInfo* player = runtime().registry().find("Player");
        if (!player || !player->fromComponent) return nullptr;
        const StaticInfo* inst = player->staticField("instance");
        if (!inst || !inst->codec || !inst->address) return nullptr;
        const FieldInfo* f = player->field("brakeemission");
        // The codec must match because the field's address is cast to MaterialRef below.
        if (!f || f->codec != codecFor<MaterialRef>()) return nullptr;
        playerType_ = player;
        playerInstance_ = inst;
        brakeEmission_ = f;
    }
    // Only the type entries are cached; the instance is read each time, so a replaced or cleared
    // player is noticed.
    const Value v = playerInstance_->codec->read(playerInstance_->address);
    if (v.kind != Value::Kind::Component) return nullptr;
    Component* c = v.component.get();
    void* self = c ? playerType_->fromComponent(c) : nullptr;
    if (!self) return nullptr;
    return static_cast<MaterialRef*>(brakeEmission_->address(self))->get();
}

CarController* BrakeLight::target() const {
    if (car) return car.get();
    if (auto* c = object().getComponentInParent<CarController>()) return c;
    return VehicleSceneManager::player();
}

void BrakeLight::onUpdate() {
    CarController* c = target();
    // Without a car the lights take their off colour.
    const bool braking = c && c->brakeInput >= kBrakeOn;
    const glm::vec4 colour = braking ? onColor : offColor;
    if (MeshRenderer* own = lightRenderer.get()) own->sharedMaterial().setColor("_EmissionColor", colour);
    // Written last with fixed colours, so these win over onColor and offColor if both writes reach
    // the same material.
    if (Material* m = playerBrakeMaterial()) m->setColor("_EmissionColor", braking ? glm::vec4(1.f, 0.f, 0.f, 1.f) : glm::vec4(0.f, 0.f, 0.f, 1.f));
}

} // namespace sk
