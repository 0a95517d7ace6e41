#include "platform/vehicle/CarDashboard.h"

#include "platform/core/SceneObject.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <algorithm>

namespace sk {

void CarDashboard::onLateUpdate() {
    CarController* c = car ? car.get() : VehicleSceneManager::player();
    const float rpm = c ? c->engineRPM : 0.f;
    const float top = c ? std::max(c->maxRPM, 1.f) : 1.f;
    needleAngle_ = minNeedleAngle + (maxNeedleAngle - minNeedleAngle) * std::clamp(rpm / top, 0.f, 1.f);
    if (SceneObject* needle = RPMNeedle.get())
        needle->localRotation = glm::angleAxis(glm::radians(-needleAngle_), glm::vec3(0.f, 0.f, 1.f));
}

} // namespace sk
