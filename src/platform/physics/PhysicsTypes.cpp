/*
 * Tells a registry which physics and vehicle types exist and which of their members can be reached
 * by name. Each type is added under a text name with a lambda that pairs strings with member
 * pointers on a Describe object. The collider types pass through one shared helper first, so their
 * common members are listed in a single place. One check at the start decides for the whole set,
 * physics and vehicle types alike. No component is created or read here, since a member pointer
 * names a member without needing an object.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/registry/Registry.h"
#include "platform/vehicle/BodyLean.h"
#include "platform/vehicle/BrakeLight.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/CarDashboard.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/MobileControls.h"
#include "platform/vehicle/VehicleSceneManager.h"

namespace sk {

namespace {
// Adds the four members that the collider types share, before each caller adds its own. The member
// pointer of an inherited field has the base class in its type, so &BoxCollider::isTrigger is a
// bool Collider::*. Writing the value type out means it need not be deduced from that pointer,
// which can then convert to a member pointer of T. The word template is required because the type
// of d depends on T; without it the < would be read as less-than.
template <class T>
void colliderFields(Describe<T>& d) {
    // Members of the Collider base, named through the derived class.
    d.template field<bool>("isTrigger", &T::isTrigger)
        .template field<glm::vec3>("center", &T::center)
        .template field<float>("friction", &T::friction)
        .template field<float>("bounciness", &T::bounciness);
}
} // namespace

// Every name is a plain string that the compiler does not compare with the member beside it.
// Renaming a member in its class forces a change to the pointer here, while the string stays as it
// was, so the two must be kept in step by hand. The members must also be accessible from this
// function and cannot be bit-fields or references, because a pointer to member cannot be formed
// for those.
void registerPhysicsTypes(Registry& r) {
    // The answer for Rigidbody stands for all the types below: when it is true, the function
    // leaves before any add, the vehicle types included. A type added further down therefore needs
    // no check of its own.
    if (r.registeredAlready("Rigidbody", "physics")) return;
    // The lambdas capture nothing, so they hold no reference to r or to any local of this
    // function.
    r.add<Rigidbody>("Rigidbody", [](Describe<Rigidbody>& d) {
        d.field("mass", &Rigidbody::mass).field("drag", &Rigidbody::drag).field("angularDrag", &Rigidbody::angularDrag)
            .field("useGravity", &Rigidbody::useGravity).field("isKinematic", &Rigidbody::isKinematic)
            .field("freezeRotation", &Rigidbody::freezeRotation).field("velocity", &Rigidbody::velocity)
            .field("angularVelocity", &Rigidbody::angularVelocity).field("centerOfMass", &Rigidbody::centerOfMass);
    });
    r.add<BoxCollider>("BoxCollider", [](Describe<BoxCollider>& d) {
        // With the helper run first, a box is described as isTrigger, center, friction, bounciness
        // and then size, five fields in all.
        colliderFields(d);
        d.field("size", &BoxCollider::size);
    });
    r.add<SphereCollider>("SphereCollider", [](Describe<SphereCollider>& d) {
        colliderFields(d);
        d.field("radius", &SphereCollider::radius);
    });
    r.add<CapsuleCollider>("CapsuleCollider", [](Describe<CapsuleCollider>& d) {
        colliderFields(d);
        // Three fields of its own after the four shared ones make seven for a capsule.
        d.field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction);
    });
    r.add<MeshCollider>("MeshCollider", [](Describe<MeshCollider>& d) {
        colliderFields(d);
        d.field("vertices", &MeshCollider::vertices).field("triangles", &MeshCollider::triangles);
    });

    // The vehicle package.
    r.add<CarController>("CarController", [](Describe<CarController>& d) {
        using C = CarController;
        // Settings and values that change while driving, such as speed or engineRPM, are
        // registered in the same way; nothing here marks one kind apart from the other.
        // StartEngine and StopEngine are the only functions exposed by name in this set, and an
        // overload of either would make its plain &C:: form ambiguous wherever the parameter type
        // does not pick one.
        d.field("mass", &C::mass).field("engineForce", &C::engineForce).field("maxSpeed", &C::maxSpeed)
            .field("maxReverseSpeed", &C::maxReverseSpeed).field("brakeForce", &C::brakeForce)
            .field("handbrakeForce", &C::handbrakeForce).field("frontGrip", &C::frontGrip).field("rearGrip", &C::rearGrip)
            .field("handbrakeGrip", &C::handbrakeGrip).field("driveType", &C::driveType)
            .field("driftGrip", &C::driftGrip).field("powerOversteer", &C::powerOversteer)
            .field("driftMaxAngle", &C::driftMaxAngle).field("spinAngle", &C::spinAngle)
            .field("driftTraction", &C::driftTraction)
            .field("driftKick", &C::driftKick).field("driftSpeedLoss", &C::driftSpeedLoss)
            .field("maxSteerAngle", &C::maxSteerAngle).field("highSpeedSteerAngle", &C::highSpeedSteerAngle)
            .field("steerFadeSpeed", &C::steerFadeSpeed).field("steerSpeed", &C::steerSpeed)
            .field("suspensionStiffness", &C::suspensionStiffness).field("suspensionCompression", &C::suspensionCompression)
            .field("suspensionDamping", &C::suspensionDamping).field("suspensionRestLength", &C::suspensionRestLength)
            .field("maxSuspensionTravel", &C::maxSuspensionTravel).field("wheelRadius", &C::wheelRadius)
            .field("wheelWidth", &C::wheelWidth).field("wheelBase", &C::wheelBase).field("track", &C::track)
            .field("wheelHeight", &C::wheelHeight).field("rollInfluence", &C::rollInfluence)
            .field("downforce", &C::downforce).field("rollingResistance", &C::rollingResistance)
            .field("engineBraking", &C::engineBraking).field("yawSettling", &C::yawSettling)
            .field("wallRestitution", &C::wallRestitution).field("impactVolume", &C::impactVolume)
            .field("slipSpeedFloor", &C::slipSpeedFloor).field("idleRPM", &C::idleRPM).field("maxRPM", &C::maxRPM)
            .field("gears", &C::gears).field("isPlayerVehicle", &C::isPlayerVehicle)
            .field("wheelFL", &C::wheelFL).field("wheelFR", &C::wheelFR).field("wheelRL", &C::wheelRL)
            .field("wheelRR", &C::wheelRR)
            .field("engineRunning", &C::engineRunning).field("speed", &C::speed).field("isGrounded", &C::isGrounded)
            .field("gasInput", &C::gasInput).field("brakeInput", &C::brakeInput).field("steerInput", &C::steerInput)
            .field("handbrakeInput", &C::handbrakeInput).field("engineRPM", &C::engineRPM)
            .field("currentGear", &C::currentGear).field("steerAngle", &C::steerAngle)
            .field("sliding", &C::sliding).field("slideAngle", &C::slideAngle)
            .field("impacts", &C::impacts).field("lastImpactImpulse", &C::lastImpactImpulse)
            .field("lastImpactPoint", &C::lastImpactPoint)
            .method("StartEngine", &C::StartEngine).method("StopEngine", &C::StopEngine);
    });
    r.add<VehicleSceneManager>("VehicleSceneManager", [](Describe<VehicleSceneManager>& d) {
        // A static member belongs to the class, so its address is an ordinary pointer and not a
        // pointer to member. There is one value however many managers exist, hence staticField in
        // place of field.
        d.staticField("activePlayerVehicle", &VehicleSceneManager::activePlayerVehicle);
    });
    r.add<CarDashboard>("CarDashboard", [](Describe<CarDashboard>& d) {
        // The strings follow the members' exact capitals, as in RPMNeedle beside minNeedleAngle.
        d.field("RPMNeedle", &CarDashboard::RPMNeedle).field("car", &CarDashboard::car)
            .field("minNeedleAngle", &CarDashboard::minNeedleAngle).field("maxNeedleAngle", &CarDashboard::maxNeedleAngle)
            .field("speedText", &CarDashboard::speedText);
    });
    r.add<BrakeLight>("BrakeLight", [](Describe<BrakeLight>& d) {
        d.field("car", &BrakeLight::car).field("lightRenderer", &BrakeLight::lightRenderer)
            .field("brakeMaterial", &BrakeLight::brakeMaterial)
            .field("onColor", &BrakeLight::onColor).field("offColor", &BrakeLight::offColor);
    });
    r.add<BodyLean>("BodyLean", [](Describe<BodyLean>& d) {
        // Names need to differ only within a type: car also appears on the dashboard and the brake
        // light, and damping on the chase camera, each bound to its own class's member.
        d.field("car", &BodyLean::car).field("pivot", &BodyLean::pivot).field("rollPerG", &BodyLean::rollPerG)
            .field("pitchPerG", &BodyLean::pitchPerG).field("maxRoll", &BodyLean::maxRoll)
            .field("maxPitch", &BodyLean::maxPitch).field("frequency", &BodyLean::frequency)
            .field("damping", &BodyLean::damping);
    });
    r.add<MobileControls>("MobileControls", [](Describe<MobileControls>& d) {
        // Shared by the whole class, like activePlayerVehicle above.
        d.staticField("controlMode", &MobileControls::controlMode);
    });
    r.add<ChaseCamera>("ChaseCamera", [](Describe<ChaseCamera>& d) {
        d.field("target", &ChaseCamera::target).field("distance", &ChaseCamera::distance)
            .field("height", &ChaseCamera::height).field("lookHeight", &ChaseCamera::lookHeight)
            .field("damping", &ChaseCamera::damping).field("rotationDamping", &ChaseCamera::rotationDamping)
            .field("snapDistance", &ChaseCamera::snapDistance).field("speedDistance", &ChaseCamera::speedDistance)
            .field("speedForFullDistance", &ChaseCamera::speedForFullDistance)
            .field("groundClearance", &ChaseCamera::groundClearance).field("wallMargin", &ChaseCamera::wallMargin)
            .field("speedFieldOfView", &ChaseCamera::speedFieldOfView)
            .field("speedForFullView", &ChaseCamera::speedForFullView)
            .field("shakeStrength", &ChaseCamera::shakeStrength).field("shakeTime", &ChaseCamera::shakeTime);
    });
}

} // namespace sk
