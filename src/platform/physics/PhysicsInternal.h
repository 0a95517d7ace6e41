#pragma once
// The Bullet side of PhysicsWorld, shared by the physics and vehicle sources only.
#include "platform/core/Log.h"
#include "platform/physics/BulletIncludes.h"
#include "platform/physics/PhysicsWorld.h"

#include <cstdint>
#include <exception>
#include <string>
#include <map>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

namespace sk {

class Collider;
class Rigidbody;
class Component;

namespace phys {

// Collision groups: bodies meet everything, static solids and triggers meet bodies only.
enum Group : int { kBodies = 1, kStatic = 2, kTriggers = 4 };
enum Owner : int { kBodyOwner = 1, kColliderOwner = 2 };

struct ColliderRec;

struct BodyRec {
    std::weak_ptr<Component> alive;
    Rigidbody* rb = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> parts;
    bool inWorld = false;
    bool dirty = true;      // shape or kinematic state must be rebuilt
    bool kinematic = false; // as applied
    float massApplied = -1.f;
    int freezeApplied = -1;
    int gravityApplied = -1;
    glm::vec3 writtenPos{0.f};
    glm::quat writtenRot{1.f, 0.f, 0.f, 0.f};
    glm::vec3 writtenVel{0.f}, writtenAngVel{0.f};
    glm::vec3 preStepVel{0.f};
    glm::vec3 inertia{1.f};
};

struct ColliderRec {
    std::weak_ptr<Component> alive;
    Collider* col = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> standalone; // static solids and triggers
    BodyRec* owner = nullptr;
    glm::vec3 builtScale{0.f};
    bool builtTrigger = false;
    bool placed = false;
    bool queued = false; // on the list of colliders to look at in the next sync
    const SceneObject* object = nullptr; // the collider's object, as followed
    glm::vec3 writtenPos{0.f};
    glm::quat writtenRot{1.f, 0.f, 0.f, 0.f};
};

// Runs a callback into game code; an exception it throws is logged, and the step goes on.
template <class F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::write(std::string("Exception in ") + what + ": " + e.what());
    } catch (...) {
        Log::write(std::string("Exception in ") + what);
    }
}

struct RayResult {
    glm::vec3 point{0.f}, normal{0.f};
    float fraction = 1.f;
    ColliderRec* collider = nullptr;
    BodyRec* body = nullptr;
};

} // namespace phys

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<phys::BodyRec>> bodies;       // in registration order
    std::vector<std::unique_ptr<phys::ColliderRec>> colliders;// in registration order
    std::map<std::uint64_t, phys::ColliderRec*> colliderById;
    std::unordered_map<const Collider*, phys::ColliderRec*> byCollider;
    // The colliders on each followed object; a sync looks only at those whose object moved
    // (or changed scale) and those new since the last one.
    std::unordered_map<const SceneObject*, std::vector<phys::ColliderRec*>> byObject;
    std::vector<phys::ColliderRec*> queued;
    std::vector<SceneObject*> moved; // reused buffer
    btAlignedObjectArray<const btDbvtNode*> rayStack; // reused by every ray test
    std::vector<btCollisionObject*> rayCandidates;    // the same
    std::vector<PhysicsStepListener*> listeners;
    bool topologyDirty = true; // bodies came or went: every collider's owner is looked at again
    std::uint64_t nextId = 1;

    struct Pair {
        bool trigger = false;
        glm::vec3 point{0.f};
        glm::vec3 normalOnB{0.f, 1.f, 0.f}; // from the second collider towards the first
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, Pair> contacts; // keyed by (smaller id, larger id)

    phys::BodyRec* bodyOf(const Rigidbody& rb) const;
    phys::ColliderRec* colliderOf(const Collider& c) const;
    // Closest solid hit from `from` to `to`; skips triggers, `ignoreBody` and `ignore`'s subtree,
    // colliders the ray starts inside, and layers outside `mask`.
    bool rayTest(const btVector3& from, const btVector3& to, phys::RayResult& out, const btCollisionObject* ignoreBody,
                 const SceneObject* ignore, unsigned mask);
};

// The Bullet body of a Rigidbody, for vehicles (nullptr while it is not in the world).
btRigidBody* bulletBodyOf(PhysicsWorld& world, const Rigidbody& rb);

} // namespace sk
