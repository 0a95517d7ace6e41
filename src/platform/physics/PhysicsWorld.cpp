#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <exception>

namespace sk {

using phys::BodyRec;
using phys::ColliderRec;

namespace {


bool layerIn(const SceneObject& o, unsigned mask) {
    return o.layer < 0 || o.layer >= 32 || (mask & (1u << o.layer)) != 0;
}

bool within(const SceneObject& o, const SceneObject* root) {
    if (!root) return false;
    for (const SceneObject* x = &o; x; x = x->parent())
        if (x == root) return true;
    return false;
}

// Body frame: the object's pose moved to its centre of mass.
btTransform bodyFrame(const Rigidbody& rb) {
    const SceneObject& o = rb.object();
    const glm::quat r = o.rotation();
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

// --- lookups -----------------------------------------------------------------------------------

BodyRec* PhysicsWorld::Impl::bodyOf(const Rigidbody& rb) const {
    for (const auto& b : bodies)
        if (b->rb == &rb && !b->alive.expired()) return b.get();
    return nullptr;
}

ColliderRec* PhysicsWorld::Impl::colliderOf(const Collider& c) const {
    auto it = byCollider.find(&c);
    return it == byCollider.end() ? nullptr : it->second;
}

void phys::StaticGrid::place(ColliderRec& c) {
    remove(c);
    const btBroadphaseProxy* proxy = c.standalone ? c.standalone->getBroadphaseHandle() : nullptr;
    if (!proxy || c.col->isTrigger) return; // rays never hit triggers
    const int x0 = cellOf(proxy->m_aabbMin.x()), x1 = cellOf(proxy->m_aabbMax.x());
    const int z0 = cellOf(proxy->m_aabbMin.z()), z1 = cellOf(proxy->m_aabbMax.z());
    c.gridded = true;
    if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCellsPerCollider) {
        c.gridLarge = true;
        large.push_back(&c);
        return;
    }
    c.gridLarge = false;
    c.cellX0 = x0, c.cellX1 = x1, c.cellZ0 = z0, c.cellZ1 = z1;
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) cells[key(x, z)].push_back(&c);
}

void phys::StaticGrid::remove(ColliderRec& c) {
    if (!c.gridded) return;
    c.gridded = false;
    if (c.gridLarge) {
        std::erase(large, &c);
        return;
    }
    for (int x = c.cellX0; x <= c.cellX1; ++x)
        for (int z = c.cellZ0; z <= c.cellZ1; ++z) {
            auto it = cells.find(key(x, z));
            if (it == cells.end()) continue;
            std::erase(it->second, &c);
            if (it->second.empty()) cells.erase(it);
        }
}

btRigidBody* bulletBodyOf(PhysicsWorld& world, const Rigidbody& rb) {
    BodyRec* b = world.impl().bodyOf(rb);
    return b && b->inWorld ? b->body.get() : nullptr;
}

SceneObject* RaycastHit::object() const { return collider ? collider->objectPtr() : nullptr; }

// --- creation ----------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::of(Runtime& runtime) {
    if (auto* w = runtime.system<PhysicsWorld>()) return *w;
    auto w = std::make_unique<PhysicsWorld>(runtime);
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
}

PhysicsWorld::~PhysicsWorld() {
    auto& w = impl_->world;
    for (auto& b : impl_->bodies)
        if (b->inWorld) w.removeRigidBody(b->body.get());
    for (auto& c : impl_->colliders)
        if (c->standalone) w.removeCollisionObject(c->standalone.get());
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    gravity_ = g;
    impl_->world.setGravity(bt::v(g));
    for (auto& b : impl_->bodies) b->gravityApplied = -1;
}

// --- registration ------------------------------------------------------------------------------

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (impl_->bodyOf(rb)) return;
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
    rec->body->setSleepingThresholds(0, 0);
    rb.hasPose_ = false;
    impl_->bodies.push_back(std::move(rec));
    impl_->topologyDirty = true;
}

namespace {
void dropBody(PhysicsWorld::Impl& impl, BodyRec& b) {
    for (auto* l : std::vector<PhysicsStepListener*>(impl.listeners))
        if (!b.alive.expired()) l->bodyRemoved(*b.rb);
    if (b.inWorld) impl.world.removeRigidBody(b.body.get());
    b.inWorld = false;
    for (ColliderRec* p : b.parts) p->owner = nullptr;
    b.parts.clear();
}

void dropCollider(PhysicsWorld::Impl& impl, ColliderRec& c) {
    impl.grid.remove(c);
    if (c.standalone) impl.world.removeCollisionObject(c.standalone.get());
    c.standalone.reset();
    if (c.owner) {
        // The body's compound still points at this shape: take the body out until it is rebuilt.
        if (c.owner->inWorld) impl.world.removeRigidBody(c.owner->body.get());
        c.owner->inWorld = false;
        c.owner->dirty = true;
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
            dropBody(*impl_, **it);
            v.erase(it);
            impl_->topologyDirty = true;
            return;
        }
}

void PhysicsWorld::addCollider(Collider& c) {
    if (impl_->colliderOf(c)) return;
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
    dropCollider(*impl_, *rec);
    std::erase_if(impl_->colliders, [rec](const auto& r) { return r.get() == rec; });
}

void PhysicsWorld::queue(ColliderRec& c) {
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
    static bool has(const Rigidbody& rb) { return rb.hasPose_; }
    static void reset(Rigidbody& rb) {
        rb.prevPos_ = rb.currPos_ = rb.object().position();
        rb.prevRot_ = rb.currRot_ = rb.object().rotation();
        rb.hasPose_ = true;
    }
};

namespace {

void placeStandalone(PhysicsWorld::Impl& m, ColliderRec& c) {
    const SceneObject::WorldPose& pose = c.col->object().worldPose();
    const glm::vec3 p = pose.position;
    const glm::quat r = pose.rotation;
    if (c.placed && p == c.writtenPos && r == c.writtenRot) return;
    c.standalone->setWorldTransform(bt::pose(p + r * (c.col->center * pose.scale), r));
    c.standalone->setInterpolationWorldTransform(c.standalone->getWorldTransform());
    c.writtenPos = p;
    c.writtenRot = r;
    if (c.placed) {
        m.world.updateSingleAabb(c.standalone.get());
        m.grid.place(c);
    }
    c.placed = true;
}

void buildStandalone(PhysicsWorld::Impl& m, ColliderRec& c) {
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
    m.grid.place(c);
}

void rebuildBody(PhysicsWorld::Impl& impl, BodyRec& b, const glm::vec3& gravity) {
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
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    (void)gravity;
    b.inWorld = true;
    b.dirty = false;
    if (!PoseAccess::has(rb)) PoseAccess::reset(rb);
}

BodyRec* ownerFor(PhysicsWorld::Impl& impl, const Collider& c) {
    if (c.isTrigger || c.staticOnly()) return nullptr;
    Rigidbody* rb = c.attachedRigidbody();
    return rb ? impl.bodyOf(*rb) : nullptr;
}

// Puts a collider into its body's compound, or makes it stand alone.
void assignOwner(PhysicsWorld::Impl& m, ColliderRec& c) {
    BodyRec* want = ownerFor(m, *c.col);
    if (want == c.owner && (want || c.standalone || !c.shape)) return;
    if (c.owner) {
        if (c.owner->inWorld) m.world.removeRigidBody(c.owner->body.get());
        c.owner->inWorld = false;
        c.owner->dirty = true;
        std::erase(c.owner->parts, &c);
    }
    c.owner = want;
    if (want) {
        m.grid.remove(c);
        if (c.standalone) m.world.removeCollisionObject(c.standalone.get());
        c.standalone.reset();
        want->parts.push_back(&c);
        want->dirty = true;
    } else {
        buildStandalone(m, c);
    }
}

} // namespace

void PhysicsWorld::sync() {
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
        for (ColliderRec* c : it->second) queue(*c);
    }
    placeQueued();
    if (m.topologyDirty) assignOwners();
    syncBodies();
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
            }
            if (c.standalone) {
                m.grid.remove(c);
                m.world.removeCollisionObject(c.standalone.get());
                c.standalone.reset();
            }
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
    for (auto& cp : m.colliders) assignOwner(m, *cp);
    m.topologyDirty = false;
}

// Bodies rebuilt where needed, then their poses: kinematic bodies follow their objects; dynamic
// ones only when code moved them.
void PhysicsWorld::syncBodies() {
    Impl& m = *impl_;
    // Bodies that went without saying goodbye.
    for (std::size_t i = m.bodies.size(); i-- > 0;)
        if (m.bodies[i]->alive.expired()) {
            dropBody(m, *m.bodies[i]);
            m.bodies.erase(m.bodies.begin() + static_cast<std::ptrdiff_t>(i));
            m.topologyDirty = true;
        }
    for (auto& bp : m.bodies) {
        BodyRec& b = *bp;
        if (b.rb->isKinematic != b.kinematic) {
            // Freezing or releasing: either way the body starts from rest.
            b.rb->velocity = glm::vec3(0.f);
            b.rb->angularVelocity = glm::vec3(0.f);
            b.dirty = true;
        }
        if (b.dirty) rebuildBody(m, b, gravity_);
    }
    for (auto& bp : m.bodies) {
        BodyRec& b = *bp;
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
    sync();
    ++steps_;
    pushBodies();
    for (auto* l : std::vector<PhysicsStepListener*>(m.listeners)) phys::guarded("a vehicle", [&] { l->beforePhysicsStep(dt); });
    m.world.stepSimulation(dt, 0, dt);
    pullBodies(dt);
    for (auto* l : std::vector<PhysicsStepListener*>(m.listeners)) phys::guarded("a vehicle", [&] { l->afterPhysicsStep(dt); });
    deliverContacts();
}

// Fields and forces of the Rigidbody components into their Bullet bodies.
void PhysicsWorld::pushBodies() {
    Impl& m = *impl_;
    for (auto& bp : m.bodies) {
        BodyRec& b = *bp;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            rb.pendingForce_ = rb.pendingImpulse_ = rb.pendingTorque_ = rb.pendingAngularImpulse_ = glm::vec3(0.f);
            continue;
        }
        if (rb.mass != b.massApplied) {
            const float mass = std::max(rb.mass, 1e-4f);
            btVector3 inertia = bt::v(b.inertia) * (mass / std::max(b.massApplied, 1e-4f));
            b.inertia = bt::v(inertia);
            body.setMassProps(mass, inertia);
            body.updateInertiaTensor();
            b.massApplied = rb.mass;
        }
        const int freeze = rb.freezeRotation ? 1 : 0;
        if (freeze != b.freezeApplied) {
            body.setAngularFactor(freeze ? 0.f : 1.f);
            if (freeze) body.setAngularVelocity(btVector3(0, 0, 0));
            b.freezeApplied = freeze;
        }
        const int grav = rb.useGravity ? 1 : 0;
        if (grav != b.gravityApplied) {
            body.setGravity(grav ? bt::v(gravity_) : btVector3(0, 0, 0));
            b.gravityApplied = grav;
        }
        if (rb.velocity != b.writtenVel) body.setLinearVelocity(bt::v(rb.velocity));
        if (rb.angularVelocity != b.writtenAngVel) body.setAngularVelocity(bt::v(rb.angularVelocity));
        if (rb.pendingForce_ != glm::vec3(0.f)) body.applyCentralForce(bt::v(rb.pendingForce_));
        if (rb.pendingImpulse_ != glm::vec3(0.f)) body.applyCentralImpulse(bt::v(rb.pendingImpulse_));
        if (rb.pendingTorque_ != glm::vec3(0.f)) body.applyTorque(bt::v(rb.pendingTorque_));
        if (rb.pendingAngularImpulse_ != glm::vec3(0.f)) body.applyTorqueImpulse(bt::v(rb.pendingAngularImpulse_));
        rb.pendingForce_ = rb.pendingImpulse_ = rb.pendingTorque_ = rb.pendingAngularImpulse_ = glm::vec3(0.f);
        b.preStepVel = bt::v(body.getLinearVelocity());
    }

}

// Drag, then poses and velocities back into the scene.
void PhysicsWorld::pullBodies(float dt) {
    Impl& m = *impl_;
    for (auto& bp : m.bodies) {
        BodyRec& b = *bp;
        if (b.kinematic || !b.inWorld) continue;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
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
        m.world.updateSingleAabb(&body); // rays until the next step find it where it ended
    }

}

void PhysicsWorld::sceneUnloading() {
    // Contacts do not carry over into the next scene; what survives the load meets anew.
    impl_->contacts.clear();
}

// --- queries -----------------------------------------------------------------------------------

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    const btCollisionObject* ignoreBody = nullptr;
    const SceneObject* ignore = nullptr;
    unsigned mask = kDefaultRaycastLayers;
    glm::vec3 origin{0.f};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignoreBody) return false;
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        if (o->getUserIndex() == phys::kColliderOwner) {
            auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
            const SceneObject& so = c->col->object();
            if (!layerIn(so, mask) || within(so, ignore) || c->col->containsPoint(origin)) return false;
        } else if (o->getUserIndex() == phys::kBodyOwner) {
            auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            const SceneObject& so = b->rb->object();
            if (!layerIn(so, mask) || within(so, ignore)) return false;
            for (const ColliderRec* p : b->parts)
                if (p->col->containsPoint(origin)) return false;
        }
        return ClosestRayResultCallback::needsCollision(proxy);
    }
};

} // namespace

namespace {

// Broadphase candidates along a ray that pass the filter.
struct Candidates : btBroadphaseRayCallback {
    Candidates(const btVector3& from, const btVector3& to, const RayCallback& f, std::vector<btCollisionObject*>& out)
        : filter(&f), found(out) {
        found.clear();
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.f ? BT_LARGE_FLOAT : 1.f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (filter->needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    const RayCallback* filter;
    std::vector<btCollisionObject*>& found; // the world's buffer, reused ray after ray
};

// Exact ray against a box (Bullet's iterative ray test is unreliable on large boxes). Rays that
// start inside do not hit.
bool rayBox(const btVector3& from, const btVector3& to, const btBoxShape& box, const btTransform& pose, float& fraction,
            btVector3& normal) {
    const btTransform inv = pose.inverse();
    const btVector3 a = inv(from), b = inv(to), d = b - a;
    const btVector3 h = box.getHalfExtentsWithMargin();
    float tmin = 0.f, tmax = 1.f;
    int axis = -1;
    float sign = 0.f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
        float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
        float s = -1.f;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.f;
        }
        if (t0 > tmin) {
            tmin = t0;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false; // started inside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = tmin;
    normal = pose.getBasis() * n;
    return true;
}

// Bodies first, then colliders, each in the order they were registered.
std::pair<int, std::uint64_t> registrationOrder(const btCollisionObject* o) {
    if (o->getUserIndex() == phys::kBodyOwner) return {0, static_cast<const BodyRec*>(o->getUserPointer())->id};
    if (o->getUserIndex() == phys::kColliderOwner) return {1, static_cast<const ColliderRec*>(o->getUserPointer())->id};
    return {2, 0};
}

// Candidates of a short ray: the static colliders of the grid cells it crosses and the large ones,
// and every body, each kept when the ray meets its broadphase bounds (as the trees would).
// False for a ray that crosses too many cells.
bool gridCandidates(PhysicsWorld::Impl& m, const btVector3& from, const btVector3& to, Candidates& out) {
    using phys::StaticGrid;
    const int x0 = StaticGrid::cellOf(std::min(from.x(), to.x())), x1 = StaticGrid::cellOf(std::max(from.x(), to.x()));
    const int z0 = StaticGrid::cellOf(std::min(from.z(), to.z())), z1 = StaticGrid::cellOf(std::max(from.z(), to.z()));
    if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > StaticGrid::kMaxCellsPerRay) return false;
    const std::uint64_t stamp = ++m.rayCount;
    auto consider = [&](btCollisionObject* o) {
        btBroadphaseProxy* proxy = o ? o->getBroadphaseHandle() : nullptr;
        if (!proxy) return;
        btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
        btScalar tmin = 1.f;
        if (btRayAabb2(from, out.m_rayDirectionInverse, out.m_signs, bounds, tmin, 0.f, out.m_lambda_max))
            out.process(proxy);
    };
    auto considerCollider = [&](ColliderRec* c) {
        if (c->rayStamp == stamp) return; // met in another cell already
        c->rayStamp = stamp;
        consider(c->standalone.get());
    };
    for (ColliderRec* c : m.grid.large) considerCollider(c);
    for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z)
            if (auto it = m.grid.cells.find(StaticGrid::key(x, z)); it != m.grid.cells.end())
                for (ColliderRec* c : it->second) considerCollider(c);
    for (const auto& b : m.bodies)
        if (b->inWorld) consider(b->body.get());
    return true;
}

} // namespace


bool PhysicsWorld::Impl::rayTest(const btVector3& from, const btVector3& to, phys::RayResult& out,
                                 const btCollisionObject* ignoreBody, const SceneObject* ignore, unsigned mask) {
    RayCallback filter(from, to);
    filter.ignoreBody = ignoreBody;
    filter.ignore = ignore;
    filter.mask = mask;
    filter.origin = bt::v(from);
    filter.m_collisionFilterGroup = phys::kBodies; // meets bodies, static solids and triggers (then skipped)
    filter.m_collisionFilterMask = phys::kBodies | phys::kStatic | phys::kTriggers;
    Candidates candidates(from, to, filter, rayCandidates);
    if (!gridCandidates(*this, from, to, candidates)) {
        // A long ray: both broadphase trees walked with our own stack, kept between rays (the
        // broadphase's own ray test builds a new one on the heap for every ray).
        struct Leaves : btDbvt::ICollide {
            explicit Leaves(Candidates& c) : candidates(&c) {}
            void Process(const btDbvtNode* leaf) override { candidates->process(static_cast<btBroadphaseProxy*>(leaf->data)); }
            Candidates* candidates;
        } leaves(candidates);
        const btVector3 none(0, 0, 0);
        for (btDbvt& tree : broadphase.m_sets)
            tree.rayTestInternal(tree.m_root, from, to, candidates.m_rayDirectionInverse, candidates.m_signs,
                                 candidates.m_lambda_max, none, none, rayStack, leaves);
    }
    // The nearest hit wins; among hits at the very same distance, the first registered.
    std::sort(candidates.found.begin(), candidates.found.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
        return registrationOrder(a) < registrationOrder(b);
    });

    float best = 2.f;
    btVector3 bestNormal(0, 1, 0);
    const btCollisionObject* bestObject = nullptr;
    int bestChild = -1;
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    auto test = [&](const btCollisionObject* o, const btCollisionShape* shape, const btTransform& pose, int child) {
        float f = 2.f;
        btVector3 n;
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (!rayBox(from, to, *static_cast<const btBoxShape*>(shape), pose, f, n)) return;
        } else {
            btCollisionWorld::ClosestRayResultCallback one(from, to);
            btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), shape, pose, one);
            if (!one.hasHit()) return;
            f = one.m_closestHitFraction;
            n = one.m_hitNormalWorld;
        }
        if (f < best) {
            best = f;
            bestNormal = n;
            bestObject = o;
            bestChild = child;
        }
    };
    for (const btCollisionObject* o : candidates.found) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        if (shape->isCompound()) {
            auto* c = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < c->getNumChildShapes(); ++i)
                test(o, c->getChildShape(i), pose * c->getChildTransform(i), i);
        } else {
            test(o, shape, pose, -1);
        }
    }
    if (!bestObject) return false;
    out.fraction = best;
    out.point = bt::v(from.lerp(to, best));
    out.normal = glm::normalize(bt::v(bestNormal));
    out.collider = nullptr;
    out.body = nullptr;
    if (bestObject->getUserIndex() == phys::kColliderOwner) {
        out.collider = static_cast<ColliderRec*>(bestObject->getUserPointer());
    } else if (bestObject->getUserIndex() == phys::kBodyOwner) {
        out.body = static_cast<BodyRec*>(bestObject->getUserPointer());
        if (!out.body->parts.empty()) {
            const auto n = static_cast<int>(out.body->parts.size());
            out.collider = out.body->parts[static_cast<std::size_t>(bestChild >= 0 && bestChild < n ? bestChild : 0)];
        }
    }
    return true;
}

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float length, RaycastHit* hit,
                           const SceneObject* ignore, unsigned layerMask) {
    const float len = glm::length(direction);
    if (len < 1e-6f || !(length > 0.f)) return false;
    sync(); // what code moved since the last step
    const glm::vec3 dir = direction / len;
    phys::RayResult r;
    if (!impl_->rayTest(bt::v(origin), bt::v(origin + dir * length), r, nullptr, ignore, layerMask)) return false;
    if (hit) {
        hit->point = r.point;
        hit->normal = r.normal;
        hit->distance = r.fraction * length;
        hit->collider = r.collider ? r.collider->col : nullptr;
        hit->rigidbody = r.body ? r.body->rb : (r.collider && r.collider->owner ? r.collider->owner->rb : nullptr);
    }
    return true;
}

void PhysicsWorld::drawPose(const SceneObject& object, glm::vec3& position, glm::quat& rotation) const {
    if (auto* rb = object.getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled() && !rb->isKinematic) {
        rb->interpolatedPose(position, rotation);
        return;
    }
    position = object.position();
    rotation = object.rotation();
}

} // namespace sk
