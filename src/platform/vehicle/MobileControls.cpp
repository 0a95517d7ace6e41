/*
 * Copies the runtime's driving input into the active player vehicle, clamped to the range of each
 * control, on both the fixed and the frame update. The control mode is kept apart: feed does not
 * read it, so changing it leaves the values passed on unchanged.
 */
#include "platform/vehicle/MobileControls.h"

#include "platform/core/Runtime.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <algorithm>

namespace sk {

int MobileControls::controlMode = MobileControls::TouchScreen;

void MobileControls::setControlMode(int mode) {
    if (mode >= TouchScreen && mode <= Joystick) controlMode = mode;
}

void MobileControls::feed() {
    CarController* car = VehicleSceneManager::player();
    if (!car) return;
    const DrivingInput& in = runtime().input().driving;
    car->gasInput = std::clamp(in.throttle, 0.f, 1.f);
    car->brakeInput = std::clamp(in.brake, 0.f, 1.f);
    car->steerInput = std::clamp(in.steer, -1.f, 1.f);
    car->handbrakeInput = std::clamp(in.handbrake, 0.f, 1.f);
}

void MobileControls::onDisable() {
    // Hands off: the car rolls on without controls.
    if (CarController* car = VehicleSceneManager::player()) {
        // feed no longer runs once disabled, so nothing here would overwrite a throttle held at
        // that moment.
        car->gasInput = car->brakeInput = car->steerInput = car->handbrakeInput = 0.f;
    }
}

} // namespace sk
