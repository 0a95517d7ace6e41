#pragma once
// The car controller of a vehicle: four ray-cast wheels with suspension on the object's
// Rigidbody, an engine with a simple gearbox, brakes, handbrake and speed-sensitive steering.
//
// What the game reads: `speed` (km/h: the body's speed along the ground while a wheel touches
// it, the whole velocity in the air; 0 below 0.3), `steerInput`,
// `isGrounded` (every wheel touches the ground; recomputed each physics step), `rigidbody()`,
// `engineRunning`, `engineRPM`, and per wheel `wheel(i)` with its sideways slip.
// What drives it: `gasInput`, `brakeInput` (0..1; brake reverses once the car is at rest),
// `steerInput` (-1 left .. 1 right), `handbrakeInput` (0..1); StartEngine / StopEngine.
// A stopped engine gives no drive; the brakes still work.
//
// Sideways slip of a wheel: the velocity of the chassis at the wheel's ground contact, split
// along the wheel's axle (lateral) and its rolling direction on the ground (forward);
// slip = lateral / max(|forward|, slipSpeedFloor). 0 without ground contact. It is about the
// tangent of the wheel's slip angle: a few hundredths in ordinary cornering, well above 0.25
// when the tail swings out under the handbrake.
//
// Slides are the SlideModel's (see there), jumps the AirborneStretch's, revs the Gearbox's.
//
// Keyboard-friendly handling: the wheels turn in more slowly at speed and come back to centre
// quickly, the yaw settles once the wheel is let go (`yawSettling`), and off the pedals a
// running engine holds a coasting car back (`engineBraking`). A hit against something solid
// that does not give way bounces the car back a little (`wallRestitution`), is counted in
// `impacts` with its impulse, point and normal, and thuds (the "impact" clip) by its strength.
//
// Drift and jump state, for whoever scores them, as of the latest physics step of the car:
// isDrifting() while the rear right wheel's |slip| > 0.25; inAirStretch() through an airborne
// stretch (no wheel on the ground) that took off from the ground with the body clear of walls.
// A car thrown up by a wall, or falling off a kerb on two wheels, is in no air stretch. Both keep
// their value while the car takes no step (switched off, or without a body).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/AirborneStretch.h"
#include "platform/vehicle/Gearbox.h"
#include "platform/vehicle/SlideModel.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <memory>
#include <vector>

class btPersistentManifold;

namespace sk {

class Rigidbody;
class SceneObject;

struct WheelState {
    bool grounded = false;
    float sidewaysSlip = 0.f;      // see above
    float forwardSpeed = 0.f;      // m/s along the wheel at the contact
    float suspensionLength = 0.f;
    glm::vec3 contactPoint{0.f};
};

class CarController : public Component, public PhysicsStepListener {
public:
    CarController();
    ~CarController() override;

    // Tuning (content sets these on the vehicle's template).
    float mass = 1200.f;              // kg
    float engineForce = 7000.f;       // N at the driven wheels, first gear
    float maxSpeed = 190.f;           // km/h; the engine gives no force above it
    float maxReverseSpeed = 35.f;     // km/h
    float brakeForce = 16000.f;       // N over all wheels (grip limits it on light cars)
    float handbrakeForce = 6000.f;    // N on the rear wheels
    float frontGrip = 1.6f;           // friction slip of the front tyres
    float rearGrip = 1.7f;            // friction slip of the rear tyres
    float handbrakeGrip = 0.3f;       // rear grip factor while the handbrake is fully pulled
    int driveType = 0;                // 0 rear-wheel, 1 front-wheel, 2 all-wheel drive
    float driftGrip = 0.55f;          // rear grip factor through a slide
    float powerOversteer = 1.f;       // 0: throttle never starts a slide; scales how hard it breaks loose
    float driftMaxAngle = 40.f;       // degrees of slide the help holds
    float spinAngle = 80.f;           // degrees: past it the car spins
    float driftTraction = 55.f;       // deg/s the path turns towards the nose in a slide
    float driftKick = 35.f;           // deg/s of yaw towards the steering when a slide starts
    float driftSpeedLoss = 1.2f;      // m/s^2: the most speed a held slide loses
    float maxSteerAngle = 34.f;       // degrees at rest
    float highSpeedSteerAngle = 6.f;  // degrees at steerFadeSpeed and above
    float steerFadeSpeed = 140.f;     // km/h
    float steerSpeed = 4.f;           // how fast the wheels turn, 1/s
    float suspensionStiffness = 30.f; // per unit mass (m/s^2 per metre)
    float suspensionCompression = 2.6f;
    float suspensionDamping = 3.2f;   // relaxation
    float suspensionRestLength = 0.3f;
    float maxSuspensionTravel = 0.3f; // m
    float wheelRadius = 0.36f;
    float wheelWidth = 0.25f;
    float wheelBase = 2.6f;           // m between the axles
    float track = 1.6f;               // m between left and right wheels
    float wheelHeight = 0.62f;        // suspension top above the object origin
    float rollInfluence = 0.08f;      // 0: side forces at the centre of mass (no roll), 1: at the tyres
    float downforce = 1.2f;           // N per (m/s)^2
    float rollingResistance = 150.f;  // N when coasting
    float engineBraking = 1.2f;       // m/s^2 the engine slows a coasting car by (off the pedals, in gear)
    float yawSettling = 4.f;          // 1/s: how fast the yaw settles once the wheel is let go
    float slipSpeedFloor = 5.f;       // m/s, see sideways slip
    float idleRPM = 900.f;
    float maxRPM = 7000.f;
    int gears = 5;
    bool isPlayerVehicle = true;      // becomes the active player vehicle when enabled
    // Optional wheel objects that follow the wheels.
    Ref<SceneObject> wheelFL, wheelFR, wheelRL, wheelRR;

    // State.
    bool engineRunning = false;
    float speed = 0.f;        // km/h
    bool isGrounded = false;
    bool isDrifting() const { return drifting_; }
    bool inAirStretch() const { return stretch_.active(); }
    // The body itself (not a wheel) touches something solid, as of the latest physics step.
    bool bodyInContact() const { return bodyInContact_; }
    float gasInput = 0.f;
    float brakeInput = 0.f;
    float steerInput = 0.f;
    float handbrakeInput = 0.f;
    float engineRPM = 0.f;
    int currentGear = 1;
    float steerAngle = 0.f;   // degrees, current front wheel angle (+ right)
    bool sliding = false;     // in a slide (see the slide model)
    float slideAngle = 0.f;   // degrees between the nose and the path (+: path to the right)
    float rearGripFactor = 1.f;
    // Hits against solid, unmovable things (walls, kerbs, poles), for sound, camera and effects:
    // `impacts` counts them; the latest one's impulse (N s), contact point and normal (pointing
    // away from what was hit, into the car).
    int impacts = 0;
    float lastImpactImpulse = 0.f;
    glm::vec3 lastImpactPoint{0.f};
    glm::vec3 lastImpactNormal{0.f};
    float wallRestitution = 0.3f;     // share of the speed into a wall the car bounces back with
    float impactVolume = 1.f;         // of the thud at a hit that stops a car from 30 km/h

    void StartEngine() { engineRunning = true; }
    void StopEngine() { engineRunning = false; }

    Rigidbody* rigidbody() const;
    // 0 front left, 1 front right, 2 rear left, 3 rear right.
    const WheelState& wheel(int i) const { return wheels_[static_cast<std::size_t>(i & 3)]; }
    // Puts the car at a pose at rest, wheels and suspension reset.
    void teleport(const glm::vec3& position, const glm::quat& rotation);
    float forwardSpeed() const; // m/s along the car, negative when reversing

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void beforePhysicsStep(float dt) override;
    void afterPhysicsStep(float dt) override;
    void bodyRemoved(Rigidbody& rb) override;

private:
    struct Vehicle;
    struct Pedals {
        float drive = 0.f;   // N over the driven wheels
        float braking = 0.f; // 0..1 of the brake force
    };
    bool ensureVehicle();
    btRigidBody* ensureBodyParts(Rigidbody*& rb);
    void buildVehicle(Rigidbody& rb, btRigidBody* chassis);
    void dropVehicle();
    Pedals pedals(float gas, float brake, float kmh) const;
    void applyWheelForces(const Pedals& p, float hand, float dt);
    void steer(float kmh, bool sideways, float dt);
    void settleYaw(float hand, int onGround, float dt);
    void applyDownforce(int onGround);
    void readWheels();
    void updateSpeed(const Rigidbody& rb);
    void placeWheelObjects();
    SlideModel::Settings slideSettings() const;
    Gearbox::Settings gearboxSettings() const;
    void gatherChassisManifolds();
    bool touchesWall() const;
    bool touchesAnything() const;
    bool touches(float maxNormalY) const;
    void reboundFromWalls();
    void playImpactSound(float impulse);
    int wheelsOnGround() const;
    SlideModel slide_;
    AirborneStretch stretch_;
    Gearbox gearbox_;
    bool drifting_ = false;
    bool bodyInContact_ = false;
    glm::vec3 stepStartVelocity_{0.f}; // the chassis velocity the step began with
    float impactCooldown_ = 0.f;       // s before another hit is counted
    std::unique_ptr<Vehicle> vehicle_;
    // The manifolds of the chassis after the step, gathered once for the checks that read them.
    std::vector<const btPersistentManifold*> chassisManifolds_;
    std::array<WheelState, 4> wheels_{};
    PhysicsWorld* world_ = nullptr;
};

} // namespace sk
