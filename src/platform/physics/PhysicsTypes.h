#pragma once
namespace sk {
class Registry;
// Registers the physics components and the vehicle package (Rigidbody, colliders, CarController,
// VehicleSceneManager, CarDashboard, BrakeLight, MobileControls, ChaseCamera).
void registerPhysicsTypes(Registry& registry);
} // namespace sk
