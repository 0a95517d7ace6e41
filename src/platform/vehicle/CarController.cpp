#include "platform/vehicle/CarController.h"

#include "platform/audio/Audio.h"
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
    btRigidBody* chassis = ensureBodyParts(rb);
    if (!chassis) return false;
    if (!vehicle_ || vehicle_->chassis != chassis) buildVehicle(*rb, chassis);
    return true;
}

// A body and a solid collider for the car (added with a log line where the content has none),
// synced into the world: the chassis the vehicle is to stand on.
btRigidBody* CarController::ensureBodyParts(Rigidbody*& rb) {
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
    return bulletBodyOf(*world_, *rb);
}

void CarController::buildVehicle(Rigidbody& rb, btRigidBody* chassis) {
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
    const glm::vec3 com = rb.centerOfMass;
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
}

void CarController::teleport(const glm::vec3& position, const glm::quat& rotation) {
    object().setPose(position, rotation);
    if (Rigidbody* rb = rigidbody()) {
        rb->velocity = glm::vec3(0.f);
        rb->angularVelocity = glm::vec3(0.f);
    }
    steerAngle = 0.f;
    slide_.reset();
    sliding = false;
    slideAngle = 0.f;
    rearGripFactor = 1.f;
    stretch_.reset();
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

SlideModel::Settings CarController::slideSettings() const {
    SlideModel::Settings s;
    s.driveType = driveType;
    s.driftGrip = driftGrip;
    s.handbrakeGrip = handbrakeGrip;
    s.powerOversteer = powerOversteer;
    s.driftMaxAngle = driftMaxAngle;
    s.spinAngle = spinAngle;
    s.driftTraction = driftTraction;
    s.driftKick = driftKick;
    s.driftSpeedLoss = driftSpeedLoss;
    return s;
}

Gearbox::Settings CarController::gearboxSettings() const {
    return Gearbox::Settings{gears, maxSpeed, maxReverseSpeed, idleRPM, maxRPM};
}

int CarController::wheelsOnGround() const {
    int n = 0;
    for (const auto& w : wheels_) n += w.grounded ? 1 : 0;
    return n;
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
    const float kmh = glm::length(rb.velocity) * 3.6f;
    const Pedals p = pedals(gas, brake, kmh);

    const int onGround = wheelsOnGround();
    slide_.step(*v.chassis, slideSettings(), SlideModel::Controls{gas, hand, steerInput, kmh, onGround}, dt);
    sliding = slide_.sliding();
    slideAngle = slide_.angle();
    rearGripFactor = slide_.rearGripFactor();

    applyWheelForces(p, hand, dt);
    steer(kmh, sliding || drifting_ || hand > 0.f, dt);
    settleYaw(hand, onGround, dt);
    applyDownforce(onGround);
    stepStartVelocity_ = bt::v(v.chassis->getLinearVelocity());
}

// What the pedals ask of the engine and the brakes: gas drives (or brakes a car rolling
// backwards), the brake pedal brakes and, at rest, reverses.
CarController::Pedals CarController::pedals(float gas, float brake, float kmh) const {
    const float fwd = forwardSpeed();
    Pedals p;
    if (gas > 0.01f) {
        if (fwd < -0.5f)
            p.braking = gas; // rolling backwards: the pedal brakes first
        else if (engineRunning && kmh < maxSpeed)
            // Torque fades towards top speed so the car tops out smoothly.
            p.drive = gas * engineForce * std::clamp(1.f - 0.7f * (kmh / std::max(maxSpeed, 1.f)) * (kmh / std::max(maxSpeed, 1.f)), 0.3f, 1.f);
    }
    if (brake > 0.01f) {
        if (fwd > 0.5f)
            p.braking = std::max(p.braking, brake);
        else if (engineRunning && -fwd * 3.6f < maxReverseSpeed)
            p.drive = -brake * engineForce * 0.6f; // at rest the brake pedal reverses
        else if (!engineRunning)
            p.braking = std::max(p.braking, brake);
    }
    return p;
}

void CarController::applyWheelForces(const Pedals& p, float hand, float dt) {
    btRaycastVehicle& car = *vehicle_->car;
    // Off the pedals a running engine in gear holds the driven wheels back, less so at a crawl
    // so the car still rolls gently to rest.
    const float crawl = std::clamp(std::abs(forwardSpeed()) * 3.6f / 20.f, 0.f, 1.f);
    const float engineBrake = engineRunning ? std::max(engineBraking, 0.f) * std::max(mass, 1.f) * crawl : 0.f;
    const bool frontDriven = driveType == 1 || driveType == 2;
    const bool rearDriven = driveType != 1;
    const int driven = (frontDriven ? 2 : 0) + (rearDriven ? 2 : 0);
    for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = car.getWheelInfo(i);
        const bool front = i < 2;
        float force = (front ? frontDriven : rearDriven) ? p.drive / static_cast<float>(driven) : 0.f;
        if (!front && hand > 0.1f) force = 0.f; // the handbrake locks the rear wheels
        // Brakes act as impulses per step; 60 % of the braking on the front axle.
        float brakeN = p.braking * brakeForce * (front ? 0.3f : 0.2f);
        if (!front) brakeN += hand * handbrakeForce * 0.5f;
        if (p.drive == 0.f && p.braking == 0.f && hand == 0.f) {
            brakeN = rollingResistance * 0.25f;
            if ((front ? frontDriven : rearDriven)) brakeN += engineBrake / static_cast<float>(driven);
        }
        w.m_engineForce = force;
        w.m_brake = brakeN * dt;
        w.m_frictionSlip = front ? frontGrip : rearGrip * rearGripFactor;
    }
}

// Steering: less lock at speed keeps the car stable on the motorway, and the wheels turn in
// more slowly at speed (a keyboard's key is all or nothing), so a short tap at speed is a lane
// change rather than a swerve. Letting go, they come back to centre quickly. In a slide (or
// with the handbrake pulled) the driver needs to catch the tail: the wheels move at one pace.
void CarController::steer(float kmh, bool sideways, float dt) {
    btRaycastVehicle& car = *vehicle_->car;
    const float fade = std::clamp(kmh / std::max(steerFadeSpeed, 1.f), 0.f, 1.f);
    const float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * fade;
    const float target = std::clamp(steerInput, -1.f, 1.f) * lock;
    const bool centring = std::abs(target) < std::abs(steerAngle) || target * steerAngle < 0.f;
    const float slower = 1.f - (1.f - fade) * (1.f - fade); // falls quickly from rest, flat near the top
    const float rate = std::max(steerSpeed, 0.f) * (sideways ? 1.5f : centring ? 2.5f : 1.5f * (1.f - 0.75f * slower));
    steerAngle += (target - steerAngle) * (1.f - std::exp(-rate * dt));
    car.setSteeringValue(glm::radians(steerAngle), 0);
    car.setSteeringValue(glm::radians(steerAngle), 1);
}

// With the wheel let go and the tyres gripping, the yaw settles onto what the steering asks
// for instead of carrying on by its own momentum.
void CarController::settleYaw(float hand, int onGround, float dt) {
    if (sliding || hand > 0.f || onGround < 3 || std::abs(steerInput) > 0.05f || yawSettling <= 0.f) return;
    btRigidBody& chassis = *vehicle_->chassis;
    const btVector3 up = chassis.getWorldTransform().getBasis().getColumn(1);
    if (up.y() < 0.5f) return;
    const btVector3 nose = chassis.getWorldTransform().getBasis().getColumn(2);
    const float fwd = chassis.getLinearVelocity().dot(nose);
    const float asked = fwd * std::tan(glm::radians(steerAngle)) / std::max(wheelBase, 0.5f);
    btVector3 w = chassis.getAngularVelocity();
    const float yaw = w.dot(up);
    w += up * ((asked - yaw) * (1.f - std::exp(-yawSettling * dt)));
    chassis.setAngularVelocity(w);
}

// Downforce grows with the square of speed, through the tyres that touch the ground.
void CarController::applyDownforce(int onGround) {
    btRigidBody& chassis = *vehicle_->chassis;
    const btVector3 vel = chassis.getLinearVelocity();
    const btVector3 up = chassis.getWorldTransform().getBasis().getColumn(1);
    if (onGround > 0 && up.y() > 0.5f)
        chassis.applyCentralForce(-up * (downforce * vel.length2() * static_cast<float>(onGround) * 0.25f));
}

// One pass over the world's manifolds (there is one for every pair of touching bounds, those of
// sleeping bodies included) for the chassis's own, in the world's order.
void CarController::gatherChassisManifolds() {
    chassisManifolds_.clear();
    btDispatcher* d = vehicle_->world->getDispatcher();
    const btCollisionObject* chassis = vehicle_->chassis;
    const int n = d->getNumManifolds();
    btPersistentManifold* const* all = n > 0 ? d->getInternalManifoldPointer() : nullptr;
    for (int i = 0; i < n; ++i)
        if (all[i]->getBody0() == chassis || all[i]->getBody1() == chassis) chassisManifolds_.push_back(all[i]);
}

// A contact of the chassis (within 5 cm, triggers aside) whose normal is at most `maxNormalY`
// upright: 0.6 finds walls and the sides of things, anything above 1 every contact.
bool CarController::touches(float maxNormalY) const {
    const btRigidBody* chassis = vehicle_->chassis;
    for (const btPersistentManifold* m : chassisManifolds_) {
        const bool first = m->getBody0() == chassis;
        if (!first && m->getBody1() != chassis) continue;
        const btCollisionObject* other = first ? m->getBody1() : m->getBody0();
        if (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) continue; // a trigger
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() < 0.05f && std::abs(p.m_normalWorldOnB.y()) < maxNormalY) return true;
        }
    }
    return false;
}

bool CarController::touchesWall() const { return touches(0.6f); }
bool CarController::touchesAnything() const { return touches(2.f); }

// A hit against something solid that does not move: the contact has stopped the car's motion
// into it; the car gets a share of it back as a bounce (less of it, the harder the hit), and
// the hit is counted and heard.
void CarController::reboundFromWalls() {
    constexpr float kMinImpact = 3.f; // m/s into the wall: slower is a nudge, not a hit
    btRigidBody* chassis = vehicle_->chassis;
    const btVector3 before = bt::v(stepStartVelocity_);
    float bestInto = kMinImpact;
    btVector3 normal(0, 0, 0), point(0, 0, 0);
    for (const btPersistentManifold* m : chassisManifolds_) {
        const bool first = m->getBody0() == chassis;
        if (!first && m->getBody1() != chassis) continue;
        const btCollisionObject* other = first ? m->getBody1() : m->getBody0();
        if (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) continue; // a trigger
        const btRigidBody* body = btRigidBody::upcast(other);
        if (body && body->getInvMass() > 0.f) continue; // something that gives way
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > 0.05f) continue;
            const btVector3 n = first ? p.m_normalWorldOnB : -p.m_normalWorldOnB; // into the car
            if (std::abs(n.y()) > 0.6f) continue; // the ground, a roof: no wall
            const float into = -before.dot(n);
            if (into > bestInto) {
                bestInto = into;
                normal = n;
                point = first ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
            }
        }
    }
    if (normal.length2() < 0.5f) return;
    const btVector3 vel = chassis->getLinearVelocity();
    const float away = vel.dot(normal);
    const float bounce = std::min(std::max(wallRestitution, 0.f) * bestInto, 1.f + 0.15f * bestInto);
    if (away < bounce) chassis->setLinearVelocity(vel + normal * (bounce - away));
    if (impactCooldown_ > 0.f) return;
    impactCooldown_ = 0.25f;
    const float impulse = std::max(mass, 1.f) * (bestInto + std::max(away, 0.f));
    impacts += 1;
    lastImpactImpulse = impulse;
    lastImpactPoint = bt::v(point);
    lastImpactNormal = bt::v(normal);
    playImpactSound(impulse);
}

// The thud, as a one-shot on the effects group: louder the harder the hit.
void CarController::playImpactSound(float impulse) {
    AudioSystem& audio = runtime().audio();
    const ClipRef clip = audio.clip("impact");
    if (!clip) return;
    const float full = std::max(mass, 1.f) * (30.f / 3.6f);
    const float volume = std::clamp(impulse / full, 0.15f, 1.f) * std::max(impactVolume, 0.f);
    audio.oneShots().push_back(OneShot{clip, volume, 0.0, "SFX", false, 0, nullptr});
    audio.notePlayed(clip->name);
}

// Ground contact and sideways slip of each wheel, from this step's wheel rays.
void CarController::readWheels() {
    const Vehicle& v = *vehicle_;
    const btRaycastVehicle& car = *v.car;
    bool all = true;
    for (int i = 0; i < 4; ++i) {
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
}

// On its wheels the car's speed is its motion along the ground: the suspension's small
// up-and-down (a resting car's step of gravity against the springs) is no speed.
void CarController::updateSpeed(const Rigidbody& rb) {
    glm::vec3 motion = rb.velocity;
    if (wheelsOnGround() > 0) {
        const glm::vec3 up = object().up();
        motion -= up * glm::dot(motion, up);
    }
    speed = glm::length(motion) * 3.6f;
    if (speed < 0.3f) speed = 0.f;
}

// The wheel meshes at the poses Bullet gave the wheels in this step, before its wheel rays: on
// the chassis where the step moved it, with the suspension and the spin the step before left.
void CarController::placeWheelObjects() {
    const btRaycastVehicle& car = *vehicle_->car;
    const Ref<SceneObject>* visuals[4] = {&wheelFL, &wheelFR, &wheelRL, &wheelRR};
    for (int i = 0; i < 4; ++i)
        if (SceneObject* w = visuals[i]->get()) {
            const btTransform& t = car.getWheelInfo(i).m_worldTransform;
            w->setPose(bt::v(t.getOrigin()), glm::normalize(bt::q(t.getRotation())));
        }
}

void CarController::afterPhysicsStep(float dt) {
    if (!isActiveAndEnabled() || !vehicle_) return;
    Rigidbody* rb = rigidbody();
    if (!rb) return;

    if (!rb->isKinematic) {
        readWheels();
        gatherChassisManifolds();
        stretch_.step(dt, wheelsOnGround() > 0, touchesWall());
        bodyInContact_ = touchesAnything();
        impactCooldown_ = std::max(impactCooldown_ - dt, 0.f);
        reboundFromWalls();
    } else {
        for (auto& s : wheels_) s.sidewaysSlip = s.forwardSpeed = 0.f;
    }
    updateSpeed(*rb);

    gearbox_.step(gearboxSettings(), Gearbox::Reading{engineRunning, speed, forwardSpeed(), gasInput, isGrounded});
    engineRPM = gearbox_.rpm();
    currentGear = gearbox_.gear();

    // The drift state read by the game: the rear right tyre sliding sideways.
    drifting_ = std::abs(wheels_[3].sidewaysSlip) > kDriftSlip;

    placeWheelObjects();
}

} // namespace sk
