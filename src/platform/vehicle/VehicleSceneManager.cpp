/*
 * Keeps one static reference to the driven car and installs the runtime hook that teleports it,
 * both on creation and whenever the player vehicle is set.
 */
#include "platform/vehicle/VehicleSceneManager.h"

#include "platform/core/Runtime.h"
#include "platform/vehicle/CarController.h"

namespace sk {

Ref<CarController> VehicleSceneManager::activePlayerVehicle;

void VehicleSceneManager::setActivePlayerVehicle(CarController& car) {
    activePlayerVehicle = refTo(&car).as<CarController>();
    installTeleport(car.runtime());
}

void VehicleSceneManager::installTeleport(Runtime& runtime) {
    // Captures nothing and reads activePlayerVehicle when called, so it follows a later change of
    // car; false means none was moved.
    runtime.teleportPlayer = [](const glm::vec3& position, const glm::quat& rotation) {
        CarController* car = activePlayerVehicle.get();
        if (!car || !car->objectPtr() || car->isDestroyed()) return false;
        car->teleport(position, rotation);
        return true;
    };
}

void VehicleSceneManager::onCreate() { installTeleport(runtime()); }

} // namespace sk
