#pragma once
// The vehicle package's scene manager: which car the player drives. The newest enabled car
// controller marked as a player vehicle becomes `activePlayerVehicle`; the runtime's
// teleportPlayer hook (scenarios, resets) puts that car at a pose at rest.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sk {

class CarController;
class Runtime;

class VehicleSceneManager : public Component {
public:
    static Ref<CarController> activePlayerVehicle;

    static void setActivePlayerVehicle(CarController& car);
    static CarController* player() { return activePlayerVehicle.get(); }
    // Sets runtime.teleportPlayer to move the active player vehicle.
    static void installTeleport(Runtime& runtime);

    void onCreate() override;
};

} // namespace sk
