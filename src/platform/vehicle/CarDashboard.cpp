/*
 * Each late update turns the car's revs into a needle angle and its speed into a label. With no
 * car both fall back to zero, so the needle returns to minNeedleAngle and the label reads 0.
 */
#include "platform/vehicle/CarDashboard.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sk {

void CarDashboard::onLateUpdate() {
    CarController* c = car ? car.get() : VehicleSceneManager::player();
    const float rpm = c ? c->engineRPM : 0.f;
    const float top = c ? std::max(c->maxRPM, 1.f) : 1.f;
    // With the default angles, 3500 of 7000 rpm gives 120 degrees; revs above maxRPM stop at
    // maxNeedleAngle.
    needleAngle_ = minNeedleAngle + (maxNeedleAngle - minNeedleAngle) * std::clamp(rpm / top, 0.f, 1.f);
    if (SceneObject* needle = RPMNeedle.get())
        needle->setLocalRotation(glm::angleAxis(glm::radians(-needleAngle_), glm::vec3(0.f, 0.f, 1.f)));
    if (Text* label = speedText.get()) {
        const float kmh = c && std::isfinite(c->speed) ? std::abs(c->speed) : 0.f;
        label->text = std::to_string(std::lround(kmh));
    }
}

} // namespace sk
