#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace sk {

using phys::BodyRec;
using phys::ColliderRec;

namespace {

// The bits of a vector (zero for +0 only), and the bits in which two vectors differ.
std::uint32_t bitsOf(const glm::vec3& v) {
    return std::bit_cast<std::uint32_t>(v.x) | std::bit_cast<std::uint32_t>(v.y) | std::bit_cast<std::uint32_t>(v.z);
}
std::uint32_t bitsApart(const glm::vec3& a, const glm::vec3& b) {
    return (std::bit_cast<std::uint32_t>(a.x) ^ std::bit_cast<std::uint32_t>(b.x)) |
           (std::bit_cast<std::uint32_t>(a.y) ^ std::bit_cast<std::uint32_t>(b.y)) |
           (std::bit_cast<std::uint32_t>(a.z) ^ std::bit_cast<std::uint32_t>(b.z));
}

// Body frame: the object's pose moved to its centre of mass.
btTransform bodyFrame(const Rigidbody& rb) {
    const SceneObject& o = rb.object();
    const glm::quat r = o.rotation();
    // The offset is scaled and turned with the object, so Bullet's origin lies on the centre of
    // mass; pullBodies takes the same offset off again. At position (0, 5, 0), unrotated, with
    // scale 2 and centerOfMass (0, -0.5, 0), the origin becomes (0, 4, 0).
    const glm::vec3 p = o.position() + r * (rb.centerOfMass * o.lossyScale());
    return bt::pose(p, r);
}

// The collider's own frame in the world: its object's pose with the centre applied.
btTransform colliderFrame(const Collider& c) {
    const SceneObject& o = c.object();
    const glm::quat r = o.rotation();
    return bt::pose(o.position() + r * (c.center * o.lossyScale()), r);
}

} // namespace

void phys::RestingWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void phys::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->isActive() && !b->isActive()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void phys::attend(PhysicsWorld::Impl& m, BodyRec& b) {
    if (!b.asleep || b.attending) return;
    b.attending = true;
    m.touched.push_back(&b);
}

void phys::setAsleep(PhysicsWorld::Impl& m, BodyRec& b, bool asleep) {
    if (b.asleep == asleep) return;
    b.asleep = asleep;
    if (asleep) {
        ++m.sleeping;
        b.justSlept = true;
        m.resting.push_back(&b);
        std::erase(m.awake, &b);
        m.sleepers.place(b, b.inWorld ? b.body->getBroadphaseHandle() : nullptr);
    } else {
        --m.sleeping;
        ++m.stirred;
        std::erase(m.resting, &b);
        m.sleepers.remove(b);
        m.awake.insert(std::lower_bound(m.awake.begin(), m.awake.end(), &b, [](const BodyRec* x, const BodyRec* y) { return x->id < y->id; }), &b);
    }
}

// --- lookups -----------------------------------------------------------------------------------

BodyRec* PhysicsWorld::Impl::bodyOf(const Rigidbody& rb) const {
    // Linear search by address. A record whose component has expired is passed over, so a new
    // Rigidbody that happens to get the same address is not taken for the old one.
    for (const auto& b : bodies)
        if (b->rb == &rb && !b->alive.expired()) return b.get();
    return nullptr;
}

ColliderRec* PhysicsWorld::Impl::colliderOf(const Collider& c) const {
    auto it = byCollider.find(&c);
    return it == byCollider.end() ? nullptr : it->second;
}

// Gives null not only for an unknown body but also while a known one is out of the world, for
// example between the loss of one of its colliders and the sync that rebuilds it.
btRigidBody* bulletBodyOf(PhysicsWorld& world, const Rigidbody& rb) {
    BodyRec* b = world.impl().bodyOf(rb);
    return b && b->inWorld ? b->body.get() : nullptr;
}

SceneObject* RaycastHit::object() const { return collider ? collider->objectPtr() : nullptr; }

// --- creation ----------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::of(Runtime& runtime) {
    if (auto* w = runtime.system<PhysicsWorld>()) return *w;
    auto w = std::make_unique<PhysicsWorld>(runtime);
    // Taken before the move, which leaves w empty.
    PhysicsWorld* raw = w.get();
    runtime.addSystem(std::move(w));
    return *raw;
}

PhysicsWorld* PhysicsWorld::find(Runtime& runtime) { return runtime.system<PhysicsWorld>(); }

PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(&runtime), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(bt::v(gravity_));
    // Static colliders only need new bounds when they move; we tell Bullet when they do.
    impl_->world.setForceUpdateAllAabbs(false);
    // Same inputs, same results: no random order in the solver.
    impl_->world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    impl_->dispatcher.setNearCallback(&phys::nearCallback);
}

PhysicsWorld::~PhysicsWorld() {
    auto& w = impl_->world;
    // Bullet keeps raw pointers to these objects, so they leave its world before the records that
    // own them are freed.
    for (auto& b : impl_->bodies)
        if (b->inWorld) w.removeRigidBody(b->body.get());
    for (auto& c : impl_->colliders)
        if (c->standalone) w.removeCollisionObject(c->standalone.get());
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    gravity_ = g;
    impl_->world.setGravity(bt::v(g));
    // -1 equals neither 0 nor 1, so pushBodies sets gravity again on the next step and still
    // honours useGravity.
    for (auto& b : impl_->bodies) b->gravityApplied = -1;
}

// --- registration ------------------------------------------------------------------------------

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (impl_->bodyOf(rb)) return;
    ++impl_->structure;
    auto rec = std::make_unique<BodyRec>();
    rec->alive = rb.weak_from_this();
    rec->rb = &rb;
    rec->id = impl_->nextId++;
    rec->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, rec->compound.get(), btVector3(1, 1, 1));
    rec->body = std::make_unique<btRigidBody>(info);
    rec->body->setUserPointer(rec.get());
    rec->body->setUserIndex(phys::kBodyOwner);
    rec->body->setFlags(rec->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rec->body->setDamping(0, 0); // drag is ours (see Rigidbody.h)
    // Bullet's own sleeping thresholds and deactivation time: a body that has rested for two
    // seconds sleeps until something wakes it (see wake()).
    rb.hasPose_ = false;
    impl_->awake.push_back(rec.get());
    impl_->bodies.push_back(std::move(rec));
    impl_->topologyDirty = true;
}

namespace {
void dropBody(PhysicsWorld::Impl& impl, BodyRec& b) {
    ++impl.structure;
    phys::setAsleep(impl, b, false);
    std::erase(impl.awake, &b);
    if (b.attending) std::erase(impl.touched, &b);
    b.attending = false;
    for (auto* l : std::vector<PhysicsStepListener*>(impl.listeners))
        if (!b.alive.expired()) l->bodyRemoved(*b.rb);
    if (b.inWorld) impl.world.removeRigidBody(b.body.get());
    b.inWorld = false;
    for (ColliderRec* p : b.parts) p->owner = nullptr;
    b.parts.clear();
}

void dropCollider(PhysicsWorld::Impl& impl, ColliderRec& c) {
    ++impl.structure;
    impl.grid.remove(c);
    if (c.standalone) impl.world.removeCollisionObject(c.standalone.get());
    c.standalone.reset();
    if (c.owner) {
        // The body's compound still points at this shape: take the body out until it is rebuilt.
        if (c.owner->inWorld) impl.world.removeRigidBody(c.owner->body.get());
        c.owner->inWorld = false;
        c.owner->dirty = true;
        phys::attend(impl, *c.owner);
        std::erase(c.owner->parts, &c);
        c.owner->compound = std::make_unique<btCompoundShape>();
        c.owner->body->setCollisionShape(c.owner->compound.get());
        c.owner = nullptr;
    }
    impl.colliderById.erase(c.id);
    impl.byCollider.erase(c.col);
    std::erase(impl.queued, &c);
    if (auto it = impl.byObject.find(c.object); it != impl.byObject.end()) {
        std::erase(it->second, &c);
        if (it->second.empty()) impl.byObject.erase(it);
    }
    if (c.object) const_cast<SceneObject*>(c.object)->followPose(false);
}
} // namespace

void PhysicsWorld::removeBody(Rigidbody& rb) {
    auto& v = impl_->bodies;
    for (auto it = v.begin(); it != v.end(); ++it)
        if ((*it)->rb == &rb) {
            // Listeners, world and parts let go while the record still exists; the erase then
            // frees the Bullet body.
            dropBody(*impl_, **it);
            v.erase(it);
            impl_->topologyDirty = true;
            return;
        }
}

void PhysicsWorld::addCollider(Collider& c) {
    if (impl_->colliderOf(c)) return;
    ++impl_->structure;
    auto rec = std::make_unique<ColliderRec>();
    rec->alive = c.weak_from_this();
    rec->col = &c;
    rec->id = impl_->nextId++;
    rec->object = &c.object();
    c.object().followPose(true);
    impl_->colliderById[rec->id] = rec.get();
    impl_->byCollider[&c] = rec.get();
    impl_->byObject[rec->object].push_back(rec.get());
    queue(*rec);
    impl_->colliders.push_back(std::move(rec));
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderRec* rec = impl_->colliderOf(c);
    if (!rec) return;
    // Maps, grid and Bullet must drop their pointers before the erase below frees the record.
    dropCollider(*impl_, *rec);
    std::erase_if(impl_->colliders, [rec](const auto& r) { return r.get() == rec; });
}

void PhysicsWorld::queue(ColliderRec& c) {
    // The flag keeps a collider from being listed twice when it is both new and moved; placeQueued
    // clears it.
    if (c.queued) return;
    c.queued = true;
    impl_->queued.push_back(&c);
}

void PhysicsWorld::addListener(PhysicsStepListener* l) {
    if (std::find(impl_->listeners.begin(), impl_->listeners.end(), l) == impl_->listeners.end())
        impl_->listeners.push_back(l);
}

void PhysicsWorld::removeListener(PhysicsStepListener* l) { std::erase(impl_->listeners, l); }

// --- scene -> Bullet ---------------------------------------------------------------------------

struct PoseAccess {
    // Rigidbody befriends this struct, which lets the free helpers below reach its private pose
    // fields.
    static bool has(const Rigidbody& rb) { return rb.hasPose_; }
    // Previous and current pose are made equal, so interpolation stands still until a step has
    // moved the body.
    static void reset(Rigidbody& rb) {
        rb.prevPos_ = rb.currPos_ = rb.object().position();
        rb.prevRot_ = rb.currRot_ = rb.object().rotation();
        rb.hasPose_ = true;
    }
};

namespace {

// A sleeping body that something changed (a pose, a velocity, a force) takes part again.
void wake(PhysicsWorld::Impl& m, BodyRec& b) {
    phys::setAsleep(m, b, false);
    if (!b.kinematic && !b.body->isActive()) b.body->activate(true);
}

// Sleeping bodies whose bounds overlap a static collider that just came or moved: Bullet never
// pairs a static object with a sleeping one, so a trigger or wall put onto them must wake them.
void wakeAround(PhysicsWorld::Impl& m, const btCollisionObject& placed) {
    if (m.sleeping == 0) return;
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o && o->getUserIndex() == phys::kBodyOwner && !o->isActive()) o->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    placed.getCollisionShape()->getAabb(placed.getWorldTransform(), lo, hi);
    m.world.getBroadphase()->aabbTest(lo, hi, waker);
}

void placeStandalone(PhysicsWorld::Impl& m, ColliderRec& c) {
    const SceneObject::WorldPose& pose = c.col->object().worldPose();
    const glm::vec3 p = pose.position;
    const glm::quat r = pose.rotation;
    if (c.placed && p == c.writtenPos && r == c.writtenRot) return;
    c.standalone->setWorldTransform(bt::pose(p + r * (c.col->center * pose.scale), r));
    c.standalone->setInterpolationWorldTransform(c.standalone->getWorldTransform());
    c.writtenPos = p;
    c.writtenRot = r;
    c.placedFor = m.deliveries;
    ++m.stirred;
    if (c.placed) {
        m.world.updateSingleAabb(c.standalone.get());
        phys::gridPlace(m, c);
        wakeAround(m, *c.standalone);
    }
    c.placed = true;
}

void buildStandalone(PhysicsWorld::Impl& m, ColliderRec& c) {
    ++m.structure;
    btDiscreteDynamicsWorld& world = m.world;
    m.grid.remove(c);
    if (c.standalone) world.removeCollisionObject(c.standalone.get());
    c.standalone.reset();
    if (!c.shape) return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape.get());
    obj->setUserPointer(&c);
    obj->setUserIndex(phys::kColliderOwner);
    obj->setFriction(c.col->friction);
    obj->setRestitution(c.col->bounciness);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.col->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    c.standalone = std::move(obj);
    c.placed = false;
    placeStandalone(m, c); // before it enters the broadphase
    const int group = c.col->isTrigger ? phys::kTriggers : phys::kStatic;
    world.addCollisionObject(c.standalone.get(), group, phys::kBodies);
    // Static objects never move by themselves: Bullet skips them until we move them.
    c.standalone->forceActivationState(ISLAND_SLEEPING);
    phys::gridPlace(m, c);
    wakeAround(m, *c.standalone);
}

void rebuildBody(PhysicsWorld::Impl& impl, BodyRec& b, const glm::vec3& gravity) {
    ++impl.structure;
    auto& world = impl.world;
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    Rigidbody& rb = *b.rb;
    std::sort(b.parts.begin(), b.parts.end(), [](auto* x, auto* y) { return x->id < y->id; });
    auto compound = std::make_unique<btCompoundShape>();
    const btTransform frame = bodyFrame(rb);
    const btTransform inv = frame.inverse();
    for (ColliderRec* p : b.parts)
        if (p->shape) compound->addChildShape(inv * colliderFrame(*p->col), p->shape.get());
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);

    b.kinematic = rb.isKinematic;
    btVector3 inertia(0, 0, 0);
    const float mass = std::max(rb.mass, 1e-4f);
    if (b.compound->getNumChildShapes() > 0)
        b.compound->calculateLocalInertia(mass, inertia);
    else
        inertia = btVector3(1, 1, 1) * (0.1f * mass); // a body without colliders: a small ball
    b.inertia = bt::v(inertia);
    int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        b.body->setMassProps(mass, inertia);
    }
    b.body->setCollisionFlags(flags);
    b.body->updateInertiaTensor();
    b.massApplied = rb.mass;
    if (!b.parts.empty()) {
        b.body->setFriction(b.parts.front()->col->friction);
        b.body->setRestitution(b.parts.front()->col->bounciness);
    }
    b.body->setWorldTransform(frame);
    b.body->setInterpolationWorldTransform(frame);
    if (b.kinematic) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b.body->setLinearVelocity(bt::v(rb.velocity));
        b.body->setAngularVelocity(bt::v(rb.angularVelocity));
    }
    b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
    b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
    b.writtenVel = rb.velocity;
    b.writtenAngVel = rb.angularVelocity;
    b.writtenPos = rb.object().position();
    b.writtenRot = rb.object().rotation();
    b.freezeApplied = -1;
    b.gravityApplied = -1;
    world.addRigidBody(b.body.get(), phys::kBodies, phys::kBodies | phys::kStatic | phys::kTriggers);
    // Kinematic bodies move by our hand, so Bullet must never put them to sleep; dynamic ones
    // start awake and sleep once at rest.
    if (b.kinematic)
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    else
        b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    phys::setAsleep(impl, b, false);
    (void)gravity;
    b.inWorld = true;
    b.dirty = false;
    if (!PoseAccess::has(rb)) PoseAccess::reset(rb);
}

BodyRec* ownerFor(PhysicsWorld::Impl& impl, const Collider& c) {
    // Triggers and static-only colliders stand alone even under a body. The result is also null
    // when the Rigidbody has no record.
    if (c.isTrigger || c.staticOnly()) return nullptr;
    Rigidbody* rb = c.attachedRigidbody();
    return rb ? impl.bodyOf(*rb) : nullptr;
}

// Puts a collider into its body's compound, or makes it stand alone.
void assignOwner(PhysicsWorld::Impl& m, ColliderRec& c) {
    BodyRec* want = ownerFor(m, *c.col);
    if (want == c.owner && (want || c.standalone || !c.shape)) return;
    ++m.structure;
    if (c.owner) {
        if (c.owner->inWorld) m.world.removeRigidBody(c.owner->body.get());
        c.owner->inWorld = false;
        c.owner->dirty = true;
        phys::attend(m, *c.owner);
        std::erase(c.owner->parts, &c);
    }
    c.owner = want;
    if (want) {
        m.grid.remove(c);
        if (c.standalone) m.world.removeCollisionObject(c.standalone.get());
        c.standalone.reset();
        want->parts.push_back(&c);
        want->dirty = true;
        phys::attend(m, *want);
    } else {
        buildStandalone(m, c);
    }
}

} // namespace

void PhysicsWorld::sync() {
    syncScene();
    listBodies(BodyList::All, impl_->live);
    syncBodies(impl_->live);
}

void PhysicsWorld::syncForRays() {
    syncScene();
    listBodies(BodyList::ForRays, impl_->live);
    syncBodies(impl_->live);
}

// The bodies a sync looks at, in registration order. All of them; or those awake and the sleeping
// ones whose objects moved or whose shape changed since (the sync before a ray: the fields of a
// sleeping body are the step's to read, since a body frozen or released where it sleeps meets a
// ray just as it did, and one that went without saying goodbye is skipped by the rays); or, for
// the step, those and the sleeping ones whose fields code changed, that went, or that fell asleep
// in the last step (its first step asleep takes note of that). A sleeping body left out is one
// that the sync and the step would leave as it is.
void PhysicsWorld::listBodies(BodyList which, std::vector<BodyRec*>& list) {
    Impl& m = *impl_;
    list.clear();
    if (which == BodyList::All) {
        for (auto& bp : m.bodies) list.push_back(bp.get());
    } else {
        list = m.awake;
        const std::size_t awake = list.size();
        if (which == BodyList::ForRays) {
            for (BodyRec* b : m.touched)
                if (b->asleep) list.push_back(b);
        } else {
            for (BodyRec* b : m.resting) {
                if (b->alive.expired()) {
                    list.push_back(b);
                    continue;
                }
                const Rigidbody& rb = *b->rb;
                // Bits compared: what was written back is written as it was read, and a sleeping
                // body's velocities are zero (a difference in sign only sends it the long way).
                const bool asApplied = !(b->justSlept | b->attending | b->dirty) && rb.mass == b->massApplied &&
                                       (rb.freezeRotation ? 1 : 0) == b->freezeApplied && (rb.useGravity ? 1 : 0) == b->gravityApplied &&
                                       rb.isKinematic == b->kinematic &&
                                       (bitsApart(rb.velocity, b->writtenVel) | bitsApart(rb.angularVelocity, b->writtenAngVel) |
                                        bitsOf(rb.pendingForce_) | bitsOf(rb.pendingImpulse_) | bitsOf(rb.pendingTorque_) |
                                        bitsOf(rb.pendingAngularImpulse_)) == 0;
                b->justSlept = false;
                if (!asApplied) list.push_back(b);
            }
        }
        if (list.size() > awake)
            std::sort(list.begin(), list.end(), [](const BodyRec* x, const BodyRec* y) { return x->id < y->id; });
    }
    for (BodyRec* b : m.touched) b->attending = false;
    m.touched.clear();
}

void PhysicsWorld::syncScene() {
    Impl& m = *impl_;
    // Colliders whose object (or a parent) moved since the last sync; their objects' poses are
    // read here, so the next move is seen again.
    m.moved.clear();
    runtime_->scene().takeMovedObjects(m.moved);
    for (SceneObject* o : m.moved) {
        auto it = m.byObject.find(o); // by address only: the object may be gone
        if (it == m.byObject.end()) continue;
        o->movedTaken();
        o->worldPose();
        for (ColliderRec* c : it->second) {
            queue(*c);
            if (c->owner) {
                c->owner->moved = true;
                phys::attend(m, *c->owner);
            }
        }
    }
    placeQueued();
    if (m.topologyDirty) assignOwners();
}

// Shapes: built on first use and again when the object's scale or the trigger flag changes;
// standalone colliders placed where their objects are.
void PhysicsWorld::placeQueued() {
    Impl& m = *impl_;
    for (std::size_t i = 0; i < m.queued.size(); ++i) {
        ColliderRec& c = *m.queued[i];
        c.queued = false;
        const SceneObject::WorldPose& pose = c.col->object().worldPose();
        const glm::vec3 scale = pose.scale;
        if (c.shape && scale == c.builtScale && c.col->isTrigger == c.builtTrigger) {
            if (c.standalone) placeStandalone(m, c);
        } else {
            const bool hadShape = static_cast<bool>(c.shape);
            if (c.owner) {
                if (c.owner->inWorld) m.world.removeRigidBody(c.owner->body.get());
                c.owner->inWorld = false;
                c.owner->dirty = true;
                phys::attend(m, *c.owner);
            }
            if (c.standalone) {
                m.grid.remove(c);
                m.world.removeCollisionObject(c.standalone.get());
                c.standalone.reset();
            }
            ++m.structure;
            c.shape = c.col->createShape(scale);
            c.builtScale = scale;
            const bool ownerMayChange = c.col->isTrigger != c.builtTrigger || !hadShape;
            c.builtTrigger = c.col->isTrigger;
            if (!c.shape) Log::write("Collider on " + c.col->object().path() + " has no shape and is ignored");
            if (!c.owner) buildStandalone(m, c);
            if (ownerMayChange) assignOwner(m, c);
        }
    }
    m.queued.clear();
}

// Ownership of every collider, after bodies came or went: colliders of a body join its compound;
// the others stand alone.
void PhysicsWorld::assignOwners() {
    Impl& m = *impl_;
    // Colliders whose owner has not changed return early, so only real changes cause rebuilds.
    for (auto& cp : m.colliders) assignOwner(m, *cp);
    m.topologyDirty = false;
}

// Bodies rebuilt where needed, then their poses: kinematic bodies follow their objects; dynamic
// ones only when code moved them. A body that went is dropped and its place in `list` emptied.
void PhysicsWorld::syncBodies(std::vector<BodyRec*>& list) {
    Impl& m = *impl_;
    // Bodies that went without saying goodbye.
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i]->alive.expired()) {
            BodyRec* gone = list[i];
            dropBody(m, *gone);
            list[i] = nullptr;
            std::erase_if(m.bodies, [gone](const auto& bp) { return bp.get() == gone; });
            m.topologyDirty = true;
        }
    for (BodyRec* bp : list) {
        if (!bp) continue;
        BodyRec& b = *bp;
        if (b.rb->isKinematic != b.kinematic) {
            // Freezing stops the body. Releasing starts it with the velocity it holds: at rest,
            // unless code gave it one while it was frozen (a pause handing back its motion).
            if (b.rb->isKinematic) {
                b.rb->velocity = glm::vec3(0.f);
                b.rb->angularVelocity = glm::vec3(0.f);
            }
            b.dirty = true;
        }
        if (b.dirty) rebuildBody(m, b, gravity_);
    }
    for (BodyRec* bp : list) {
        if (!bp) continue;
        BodyRec& b = *bp;
        // A sleeping body whose objects nobody moved is where it fell asleep.
        if (b.asleep && !std::exchange(b.moved, false)) continue;
        b.moved = false;
        Rigidbody& rb = *b.rb;
        const SceneObject& o = rb.object();
        const glm::vec3 p = o.position();
        const glm::quat r = o.rotation();
        // Bounds follow a pose we write; after a step the step's own are brought up to date
        // (pullBodies), so an unmoved body costs nothing here.
        if (b.kinematic) {
            rb.prevPos_ = rb.currPos_ = p;
            rb.prevRot_ = rb.currRot_ = r;
            const btTransform f = bodyFrame(rb);
            if (f == b.body->getWorldTransform()) continue;
            b.body->setWorldTransform(f);
        } else if (p != b.writtenPos || r != b.writtenRot) {
            const btTransform f = bodyFrame(rb);
            wake(m, b);
            b.body->setWorldTransform(f);
            b.body->setInterpolationWorldTransform(f);
            b.writtenPos = p;
            b.writtenRot = r;
            rb.prevPos_ = rb.currPos_ = p;
            rb.prevRot_ = rb.currRot_ = r;
        } else {
            continue;
        }
        m.world.updateSingleAabb(b.body.get());
    }
}

// --- the step ----------------------------------------------------------------------------------

void PhysicsWorld::fixedStep(float dt) {
    Impl& m = *impl_;
    syncScene();
    listBodies(BodyList::ForStep, m.stepBodies);
    syncBodies(m.stepBodies);
    ++steps_;
    pushBodies();
    // The listeners as the step began (a callback may add or remove one), in a buffer kept
    // from step to step.
    std::vector<PhysicsStepListener*>& listeners = m.stepListeners;
    listeners = m.listeners;
    for (auto* l : listeners) phys::guarded("a vehicle", [&] { l->beforePhysicsStep(dt); });
    if (m.aroundBulletStep) m.aroundBulletStep(m.aroundBulletStepContext, true);
    m.world.stepSimulation(dt, 0, dt);
    if (m.aroundBulletStep) m.aroundBulletStep(m.aroundBulletStepContext, false);
    pullBodies(dt);
    listeners = m.listeners;
    for (auto* l : listeners) phys::guarded("a vehicle", [&] { l->afterPhysicsStep(dt); });
    deliverContacts();
}

// Fields and forces of the Rigidbody components into their Bullet bodies.
// Those of the step's list: a sleeping body left out has its fields as applied.
void PhysicsWorld::pushBodies() {
    Impl& m = *impl_;
    for (BodyRec* bp : m.stepBodies) {
        if (!bp) continue;
        BodyRec& b = *bp;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            rb.pendingForce_ = rb.pendingImpulse_ = rb.pendingTorque_ = rb.pendingAngularImpulse_ = glm::vec3(0.f);
            b.restedBefore = false;
            continue;
        }
        if (rb.mass != b.massApplied) {
            wake(m, b);
            const float mass = std::max(rb.mass, 1e-4f);
            btVector3 inertia = bt::v(b.inertia) * (mass / std::max(b.massApplied, 1e-4f));
            b.inertia = bt::v(inertia);
            body.setMassProps(mass, inertia);
            body.updateInertiaTensor();
            b.massApplied = rb.mass;
        }
        const int freeze = rb.freezeRotation ? 1 : 0;
        if (freeze != b.freezeApplied) {
            wake(m, b);
            body.setAngularFactor(freeze ? 0.f : 1.f);
            if (freeze) body.setAngularVelocity(btVector3(0, 0, 0));
            b.freezeApplied = freeze;
        }
        const int grav = rb.useGravity ? 1 : 0;
        if (grav != b.gravityApplied) {
            wake(m, b);
            body.setGravity(grav ? bt::v(gravity_) : btVector3(0, 0, 0));
            b.gravityApplied = grav;
        }
        const bool pushed = rb.velocity != b.writtenVel || rb.angularVelocity != b.writtenAngVel ||
                            rb.pendingForce_ != glm::vec3(0.f) || rb.pendingImpulse_ != glm::vec3(0.f) ||
                            rb.pendingTorque_ != glm::vec3(0.f) || rb.pendingAngularImpulse_ != glm::vec3(0.f);
        if (pushed) wake(m, b);
        if (rb.velocity != b.writtenVel) body.setLinearVelocity(bt::v(rb.velocity));
        if (rb.angularVelocity != b.writtenAngVel) body.setAngularVelocity(bt::v(rb.angularVelocity));
        if (rb.pendingForce_ != glm::vec3(0.f)) body.applyCentralForce(bt::v(rb.pendingForce_));
        if (rb.pendingImpulse_ != glm::vec3(0.f)) body.applyCentralImpulse(bt::v(rb.pendingImpulse_));
        if (rb.pendingTorque_ != glm::vec3(0.f)) body.applyTorque(bt::v(rb.pendingTorque_));
        if (rb.pendingAngularImpulse_ != glm::vec3(0.f)) body.applyTorqueImpulse(bt::v(rb.pendingAngularImpulse_));
        rb.pendingForce_ = rb.pendingImpulse_ = rb.pendingTorque_ = rb.pendingAngularImpulse_ = glm::vec3(0.f);
        b.preStepVel = bt::v(body.getLinearVelocity());
        b.restedBefore = b.asleep;
    }

}

// Drag, then poses and velocities back into the scene.
void PhysicsWorld::pullBodies(float dt) {
    Impl& m = *impl_;
    // The bodies awake, and the sleeping ones that Bullet woke in the step.
    std::vector<BodyRec*>& list = m.stepBodies;
    list = m.awake;
    const std::size_t awake = list.size();
    for (BodyRec* b : m.resting)
        if (b->inWorld && b->body->isActive()) list.push_back(b);
    if (list.size() > awake)
        std::sort(list.begin(), list.end(), [](const BodyRec* x, const BodyRec* y) { return x->id < y->id; });
    for (BodyRec* bp : list) {
        BodyRec& b = *bp;
        if (b.kinematic || !b.inWorld) continue;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        bool fellAsleep = false;
        if (b.asleep) {
            if (!body.isActive()) continue;
            phys::setAsleep(m, b, false); // woken in the step by a body that touched it
        } else if (!body.isActive()) {
            // Fallen asleep in this step: Bullet stopped it; the scene takes its resting pose
            // once, and nothing more until it wakes.
            fellAsleep = true;
        }
        btVector3 v = body.getLinearVelocity() / (1.f + std::max(rb.drag, 0.f) * dt);
        btVector3 w = body.getAngularVelocity() / (1.f + std::max(rb.angularDrag, 0.f) * dt);
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
        const btTransform& t = body.getWorldTransform();
        const glm::quat r = glm::normalize(bt::q(t.getRotation()));
        SceneObject& o = rb.object();
        const glm::vec3 p = bt::v(t.getOrigin()) - r * (rb.centerOfMass * o.lossyScale());
        o.setPose(p, r);
        b.writtenPos = o.position();
        b.writtenRot = o.rotation();
        rb.velocity = b.writtenVel = bt::v(v);
        rb.angularVelocity = b.writtenAngVel = bt::v(w);
        rb.prevPos_ = rb.currPos_;
        rb.prevRot_ = rb.currRot_;
        rb.currPos_ = b.writtenPos;
        rb.currRot_ = b.writtenRot;
        if (fellAsleep) {
            rb.prevPos_ = rb.currPos_;
            rb.prevRot_ = rb.currRot_;
        }
        m.world.updateSingleAabb(&body); // rays until the next step find it where it ended
        if (fellAsleep) phys::setAsleep(m, b, true);
    }

}

void PhysicsWorld::sceneUnloading() {
    // Contacts do not carry over into the next scene; what survives the load meets anew.
    impl_->contacts.clear();
    impl_->contactsResting.clear();
    ++impl_->contactsCleared;
    ++impl_->structure;
}

void PhysicsWorld::drawPose(const SceneObject& object, glm::vec3& position, glm::quat& rotation) const {
    // Only the object itself is asked, so a child without its own Rigidbody gets its plain
    // transform.
    if (auto* rb = object.getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled() && !rb->isKinematic) {
        rb->interpolatedPose(position, rotation);
        return;
    }
    position = object.position();
    rotation = object.rotation();
}

} // namespace sk
