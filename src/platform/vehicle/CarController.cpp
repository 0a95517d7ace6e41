#include "platform/vehicle/CarController.h"

#include "platform/core/Saturate.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleSceneManager.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

constexpr float kDriftSlip = 0.25f;
constexpr float kCentreOfMassHeight = 0.45f; // above the object origin (the ground under the wheels)

// Wheel rays: the ground and every solid collider except the car itself and trigger volumes.
class CarRaycaster final : public btVehicleRaycaster {
public:
    CarRaycaster(PhysicsWorld::Impl& impl, const btCollisionObject* self) : impl_(&impl), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        phys::RayResult r;
        if (!impl_->rayTest(from, to, r, self_, nullptr, ~0u)) return nullptr;
        result.m_hitPointInWorld = bt::v(r.point);
        result.m_hitNormalInWorld = bt::v(r.normal);
        result.m_distFraction = r.fraction;
        return const_cast<btCollisionObject*>(self_); // anything non-null: the ground counts as fixed
    }

private:
    PhysicsWorld::Impl* impl_;
    const btCollisionObject* self_;
};

} // namespace

struct CarController::Vehicle {
    btDiscreteDynamicsWorld* world = nullptr;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<CarRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> car;
    bool acting = false; // registered as an action of the world

    ~Vehicle() {
        if (acting) world->removeAction(car.get());
    }
};

CarController::CarController() = default;
CarController::~CarController() = default;

Rigidbody* CarController::rigidbody() const { return object().getComponent<Rigidbody>(); }

float CarController::forwardSpeed() const {
    const Rigidbody* rb = rigidbody();
    return rb ? glm::dot(rb->velocity, object().forward()) : 0.f;
}

void CarController::onCreate() {}

void CarController::onEnable() {
    world_ = &PhysicsWorld::of(runtime());
    world_->addListener(this);
    if (isPlayerVehicle) VehicleSceneManager::setActivePlayerVehicle(*this);
}

void CarController::onDisable() {
    if (world_) world_->removeListener(this);
    dropVehicle();
    world_ = nullptr;
}

void CarController::onDestroy() { onDisable(); }

void CarController::bodyRemoved(Rigidbody& rb) {
    if (&rb == rigidbody() || (vehicle_ && !rigidbody())) dropVehicle();
}

void CarController::dropVehicle() {
    vehicle_.reset();
    for (auto& w : wheels_) w = WheelState{};
}

bool CarController::ensureVehicle() {
    if (!world_) return false;
    Rigidbody* rb = rigidbody();
    // Every step but the first: the vehicle stands on the body the world synced this step.
    if (vehicle_ && rb && bulletBodyOf(*world_, *rb) == vehicle_->chassis) return true;
    if (!rb) {
        Log::write("CarController on " + object().path() + " has no Rigidbody; adding one");
        rb = object().addComponent<Rigidbody>();
    }
    bool hasCollider = false;
    {
        std::vector<Collider*> cs;
        object().getComponentsInChildren(cs);
        for (Collider* c : cs) hasCollider = hasCollider || !c->isTrigger;
    }
    if (!hasCollider) {
        Log::write("CarController on " + object().path() + " has no collider; adding a chassis box");
        auto* box = object().addComponent<BoxCollider>();
        box->size = {track + 0.2f, 0.7f, wheelBase + 1.4f};
        box->center = {0.f, wheelHeight + 0.15f, 0.f};
    }
    if (!vehicle_) {
        rb->mass = mass;
        rb->centerOfMass = {0.f, kCentreOfMassHeight, 0.f};
    }
    world_->sync();
    btRigidBody* chassis = bulletBodyOf(*world_, *rb);
    if (!chassis) return false;
    if (vehicle_ && vehicle_->chassis == chassis) return true;

    vehicle_ = std::make_unique<Vehicle>();
    auto& impl = world_->impl();
    vehicle_->world = &impl.world;
    vehicle_->chassis = chassis;
    vehicle_->raycaster = std::make_unique<CarRaycaster>(impl, chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = suspensionCompression;
    tuning.m_suspensionDamping = suspensionDamping;
    tuning.m_maxSuspensionTravelCm = maxSuspensionTravel * 100.f;
    tuning.m_frictionSlip = frontGrip;
    tuning.m_maxSuspensionForce = std::max(mass, 1.f) * 9.81f * 4.f;
    vehicle_->car = std::make_unique<btRaycastVehicle>(tuning, chassis, vehicle_->raycaster.get());
    btRaycastVehicle& car = *vehicle_->car;
    car.setCoordinateSystem(0, 1, 2);
    const glm::vec3 com = rb->centerOfMass;
    const float hx = track * 0.5f, hz = wheelBase * 0.5f;
    const glm::vec3 at[4] = {{-hx, wheelHeight, hz}, {hx, wheelHeight, hz}, {-hx, wheelHeight, -hz}, {hx, wheelHeight, -hz}};
    for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = car.addWheel(bt::v(at[i] - com), btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRestLength,
                                      wheelRadius, tuning, i < 2);
        w.m_rollInfluence = rollInfluence;
        w.m_frictionSlip = i < 2 ? frontGrip : rearGrip;
    }
    car.resetSuspension();
    for (int i = 0; i < 4; ++i) car.updateWheelTransform(i, false);
    return true;
}

void CarController::teleport(const glm::vec3& position, const glm::quat& rotation) {
    object().setPose(position, rotation);
    if (Rigidbody* rb = rigidbody()) {
        rb->velocity = glm::vec3(0.f);
        rb->angularVelocity = glm::vec3(0.f);
    }
    steerAngle = 0.f;
    sliding = false;
    slideAngle = 0.f;
    rearGripFactor = 1.f;
    slideGrace_ = 0.f;
    handHeld_ = 0.f;
    airStretch_ = wasAirborne_ = false;
    wallTimer_ = 0.f;
    if (vehicle_) {
        btRaycastVehicle& car = *vehicle_->car;
        vehicle_->chassis->setLinearVelocity(btVector3(0, 0, 0));
        vehicle_->chassis->setAngularVelocity(btVector3(0, 0, 0));
        vehicle_->chassis->clearForces();
        car.setSteeringValue(0, 0);
        car.setSteeringValue(0, 1);
        for (int i = 0; i < car.getNumWheels(); ++i) {
            btWheelInfo& w = car.getWheelInfo(i);
            w.m_rotation = w.m_deltaRotation = 0;
            w.m_engineForce = w.m_brake = 0;
        }
        car.resetSuspension();
    }
    if (world_) world_->sync(); // the body is at the new pose for ray casts at once
}

void CarController::beforePhysicsStep(float dt) {
    if (!isActiveAndEnabled() || !ensureVehicle()) return;
    Rigidbody& rb = *rigidbody();
    Vehicle& v = *vehicle_;
    btRaycastVehicle& car = *v.car;

    // A frozen car takes no part: its wheels would push against an immovable body.
    if (rb.isKinematic) {
        if (v.acting) v.world->removeAction(&car);
        v.acting = false;
        return;
    }
    if (!v.acting) {
        v.world->addAction(&car);
        v.acting = true;
        car.resetSuspension();
    }
    // The wheels push the body every step, which Bullet's sleeping does not see: a driven car
    // stays awake.
    if (v.chassis->getActivationState() != DISABLE_DEACTIVATION) v.chassis->forceActivationState(DISABLE_DEACTIVATION);

    const float gas = std::clamp(gasInput, 0.f, 1.f);
    const float brake = std::clamp(brakeInput, 0.f, 1.f);
    const float hand = std::clamp(handbrakeInput, 0.f, 1.f);
    const float fwd = forwardSpeed();
    const float kmh = glm::length(rb.velocity) * 3.6f;

    float drive = 0.f;   // N over the driven wheels
    float braking = 0.f; // 0..1 of the brake force
    if (gas > 0.01f) {
        if (fwd < -0.5f)
            braking = gas; // rolling backwards: the pedal brakes first
        else if (engineRunning && kmh < maxSpeed)
            // Torque fades towards top speed so the car tops out smoothly.
            drive = gas * engineForce * std::clamp(1.f - 0.7f * (kmh / std::max(maxSpeed, 1.f)) * (kmh / std::max(maxSpeed, 1.f)), 0.3f, 1.f);
    }
    if (brake > 0.01f) {
        if (fwd > 0.5f)
            braking = std::max(braking, brake);
        else if (engineRunning && -fwd * 3.6f < maxReverseSpeed)
            drive = -brake * engineForce * 0.6f; // at rest the brake pedal reverses
        else if (!engineRunning)
            braking = std::max(braking, brake);
    }

    int onGround = 0;
    for (const auto& w : wheels_) onGround += w.grounded ? 1 : 0;
    updateSlide(dt, gas, hand, kmh, onGround);

    const bool frontDriven = driveType == 1 || driveType == 2;
    const bool rearDriven = driveType != 1;
    const int driven = (frontDriven ? 2 : 0) + (rearDriven ? 2 : 0);
    for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = car.getWheelInfo(i);
        const bool front = i < 2;
        float force = (front ? frontDriven : rearDriven) ? drive / static_cast<float>(driven) : 0.f;
        if (!front && hand > 0.1f) force = 0.f; // the handbrake locks the rear wheels
        // Brakes act as impulses per step; 60 % of the braking on the front axle.
        float brakeN = braking * brakeForce * (front ? 0.3f : 0.2f);
        if (!front) brakeN += hand * handbrakeForce * 0.5f;
        if (drive == 0.f && braking == 0.f && hand == 0.f) brakeN = rollingResistance * 0.25f;
        w.m_engineForce = force;
        w.m_brake = brakeN * dt;
        w.m_frictionSlip = front ? frontGrip : rearGrip * rearGripFactor;
    }

    // Steering: less lock at speed keeps the car stable on the motorway.
    const float fade = std::clamp(kmh / std::max(steerFadeSpeed, 1.f), 0.f, 1.f);
    const float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * fade;
    const float target = std::clamp(steerInput, -1.f, 1.f) * lock;
    steerAngle += (target - steerAngle) * (1.f - std::exp(-std::max(steerSpeed, 0.f) * 1.5f * dt));
    car.setSteeringValue(glm::radians(steerAngle), 0);
    car.setSteeringValue(glm::radians(steerAngle), 1);

    // Downforce grows with the square of speed, through the tyres that touch the ground.
    const btVector3 vel = v.chassis->getLinearVelocity();
    const btVector3 up = v.chassis->getWorldTransform().getBasis().getColumn(1);
    if (onGround > 0 && up.y() > 0.5f)
        v.chassis->applyCentralForce(-up * (downforce * vel.length2() * static_cast<float>(onGround) * 0.25f));
}

void CarController::updateSlide(float dt, float gas, float hand, float kmh, int onGround) {
    btRigidBody& body = *vehicle_->chassis;
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    const btVector3 side = basis.getColumn(0), up = basis.getColumn(1), nose = basis.getColumn(2);
    const btVector3 vel = body.getLinearVelocity();
    const btVector3 flat = vel - up * up.dot(vel); // the path in the car's plane
    const float fwd = flat.dot(nose), lat = flat.dot(side), planar = flat.length();
    slideAngle = planar > 2.f ? glm::degrees(std::atan2(lat, fwd)) : 0.f;
    const float angle = std::abs(slideAngle);
    const bool grounded = onGround >= 3 && up.y() > 0.5f;
    const float steer = std::abs(std::clamp(steerInput, -1.f, 1.f));
    handHeld_ = hand > 0.1f ? handHeld_ + dt : 0.f;

    // What starts (and re-arms) a slide: a handbrake pull, or power on a driven rear axle.
    const bool pull = hand > 0.1f && kmh > 20.f && grounded;
    const bool power = driveType != 1 && powerOversteer > 0.f && gas > 0.7f && steer > 0.5f && kmh > 35.f && fwd > 0.f &&
                       grounded;
    if (pull || power) {
        if (!sliding) {
            slideSpeed_ = planar;
            // The kick that swings the tail out at once, towards the steering.
            if (steer > 0.3f)
                body.setAngularVelocity(body.getAngularVelocity() +
                                        up * (glm::radians(std::max(driftKick, 0.f)) * std::clamp(steerInput, -1.f, 1.f)));
        }
        sliding = true;
        slideGrace_ = 0.5f;
    } else {
        slideGrace_ = std::max(slideGrace_ - dt, 0.f);
    }
    if (sliding) {
        const bool held = gas >= 0.5f && kmh > 15.f && angle > 3.f;
        if (angle > spinAngle || fwd <= 0.f || (!held && slideGrace_ <= 0.f)) sliding = false;
    }

    // The rear grip: lost quickly, regained over about half a second.
    float target = 1.f;
    if (sliding) target = std::clamp(driftGrip, 0.05f, 1.f);
    // Wheelspin on the driven rear axle: below the slide's grip while the power stays on.
    if (power) target = std::min(target, std::clamp(driftGrip, 0.05f, 1.f) * (1.f - 0.35f * std::clamp(powerOversteer, 0.f, 2.f)));
    if (hand > 0.f) target = std::min(target, 1.f + (std::clamp(handbrakeGrip, 0.05f, 1.f) - 1.f) * hand);
    const float rate = target < rearGripFactor ? 12.f : 3.f;
    rearGripFactor += (target - rearGripFactor) * (1.f - std::exp(-rate * dt));

    if (!sliding || !grounded || planar < 3.f || angle > 90.f) return;
    // The help through the slide fades once the handbrake has been held past a turn's worth
    // (1.5 s): held on, the car spins.
    const float help = 1.f - std::clamp(hand, 0.f, 1.f) * std::clamp((handHeld_ - 1.5f) / 0.5f, 0.f, 1.f);
    btVector3 axis = flat.cross(nose); // turning about it moves the path towards the nose
    if (axis.length2() < 1e-8f) return;
    axis.normalize();
    const float turn = std::min(glm::radians(angle), glm::radians(std::max(driftTraction, 0.f)) * dt * (0.5f + 0.5f * gas) * help);
    btVector3 path = flat.rotate(axis, turn);
    // With the throttle held the slide keeps its speed, but for a slow bleed.
    if (gas >= 0.5f) {
        slideSpeed_ = std::max(slideSpeed_ - std::max(driftSpeedLoss, 0.f) * dt, 0.f);
        if (planar < slideSpeed_) path *= 1.f + (slideSpeed_ / planar - 1.f) * help;
        slideSpeed_ = std::max(slideSpeed_, std::min(planar, slideSpeed_ + 2.f * dt));
    } else {
        slideSpeed_ = std::min(slideSpeed_, planar);
    }
    body.setLinearVelocity(path + up * up.dot(vel));
    if (angle > driftMaxAngle) {
        // Past the held angle: damp the yaw that opens it and nudge the nose back.
        const float over = std::clamp((angle - driftMaxAngle) / std::max(spinAngle - driftMaxAngle, 1.f), 0.f, 1.f);
        btVector3 w = body.getAngularVelocity();
        const float closing = w.dot(-axis); // + turns the nose towards the path
        float change = 0.f;
        if (closing < 0.f) change -= closing * std::min(1.f, dt * 14.f * (0.4f + over) * help);
        change += glm::radians(150.f) * over * dt * help;
        w += -axis * change;
        body.setAngularVelocity(w);
    }
}

bool CarController::touchesWall() const {
    btDispatcher* d = vehicle_->world->getDispatcher();
    const btRigidBody* chassis = vehicle_->chassis;
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        const bool first = m->getBody0() == chassis;
        if (!first && m->getBody1() != chassis) continue;
        const btCollisionObject* other = first ? m->getBody1() : m->getBody0();
        if (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) continue; // a trigger
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() < 0.05f && std::abs(p.m_normalWorldOnB.y()) < 0.6f) return true;
        }
    }
    return false;
}

void CarController::afterPhysicsStep(float dt) {
    if (!isActiveAndEnabled() || !vehicle_) return;
    Rigidbody* rb = rigidbody();
    if (!rb) return;
    Vehicle& v = *vehicle_;
    btRaycastVehicle& car = *v.car;

    if (!rb->isKinematic) {
        bool all = true;
        for (int i = 0; i < 4; ++i) {
            // Contacts come from this step's wheel rays (updating the wheel pose clears them).
            const btWheelInfo& w = car.getWheelInfo(i);
            WheelState& s = wheels_[static_cast<std::size_t>(i)];
            s.grounded = w.m_raycastInfo.m_isInContact;
            s.suspensionLength = w.m_raycastInfo.m_suspensionLength;
            all = all && s.grounded;
            if (!s.grounded) {
                s.sidewaysSlip = s.forwardSpeed = 0.f;
                continue;
            }
            const btVector3 n = w.m_raycastInfo.m_contactNormalWS;
            btVector3 axle = w.m_worldTransform.getBasis().getColumn(0);
            axle -= n * n.dot(axle);
            if (axle.length2() < 1e-8f) continue;
            axle.normalize();
            const btVector3 rolling = n.cross(axle);
            const btVector3 p = w.m_raycastInfo.m_contactPointWS;
            const btVector3 vel = v.chassis->getVelocityInLocalPoint(p - v.chassis->getCenterOfMassPosition());
            const float lateral = vel.dot(axle);
            const float forward = vel.dot(rolling);
            s.contactPoint = bt::v(p);
            s.forwardSpeed = forward;
            s.sidewaysSlip = lateral / std::max(std::abs(forward), std::max(slipSpeedFloor, 0.1f));
        }
        isGrounded = all;
        // Airborne stretches: they start from the ground, with the body clear of walls.
        bool any = false;
        for (const auto& w : wheels_) any = any || w.grounded;
        wallTimer_ = touchesWall() ? 0.5f : std::max(wallTimer_ - dt, 0.f);
        if (any) airStretch_ = false;
        else if (!wasAirborne_) airStretch_ = wallTimer_ <= 0.f;
        wasAirborne_ = !any;
    } else {
        for (auto& s : wheels_) s.sidewaysSlip = s.forwardSpeed = 0.f;
    }
    // On its wheels the car's speed is its motion along the ground: the suspension's small
    // up-and-down (a resting car's step of gravity against the springs) is no speed.
    glm::vec3 motion = rb->velocity;
    bool anyGrounded = false;
    for (const auto& w : wheels_) anyGrounded = anyGrounded || w.grounded;
    if (anyGrounded) {
        const glm::vec3 up = object().up();
        motion -= up * glm::dot(motion, up);
    }
    speed = glm::length(motion) * 3.6f;
    if (speed < 0.3f) speed = 0.f;

    // Revs: a simple gearbox over the speed range.
    if (!engineRunning) {
        engineRPM = 0.f;
    } else {
        const int n = std::max(gears, 1);
        const float f = std::clamp(speed / std::max(maxSpeed, 1.f), 0.f, 0.999f) * static_cast<float>(n);
        currentGear = forwardSpeed() < -0.5f ? -1 : sk::saturatingCast<int>(f) + 1;
        const float inGear = currentGear < 0 ? std::clamp(speed / std::max(maxReverseSpeed, 1.f), 0.f, 1.f) : f - std::floor(f);
        const float target = idleRPM + (maxRPM - idleRPM) * std::max(inGear, std::clamp(gasInput, 0.f, 1.f) * (isGrounded ? 0.15f : 0.8f));
        engineRPM += (target - engineRPM) * 0.25f;
    }

    // The drift state read by the game: the rear right tyre sliding sideways.
    drifting_ = std::abs(wheels_[3].sidewaysSlip) > kDriftSlip;

    if (!rb->isKinematic)
        for (int i = 0; i < 4; ++i) car.updateWheelTransform(i, false);

    const Ref<SceneObject>* visuals[4] = {&wheelFL, &wheelFR, &wheelRL, &wheelRR};
    for (int i = 0; i < 4; ++i)
        if (SceneObject* w = visuals[i]->get()) {
            const btTransform& t = car.getWheelInfo(i).m_worldTransform;
            w->setPose(bt::v(t.getOrigin()), glm::normalize(bt::q(t.getRotation())));
        }
}

} // namespace sk
