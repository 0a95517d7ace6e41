#pragma once
// The Bullet side of PhysicsWorld, shared by the physics and vehicle sources only.
#include "platform/core/Log.h"
#include "platform/physics/BulletIncludes.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>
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
    bool asleep = false; // Bullet put it to sleep and the scene has its resting pose
    bool moved = false;  // one of its colliders' objects moved since the last sync
    bool restedBefore = false; // asleep when this step began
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
    std::uint64_t placedFor = ~std::uint64_t{0}; // the contact delivery after which it was last moved
    bool queued = false; // on the list of colliders to look at in the next sync
    // Where it stands in the static grid (rays): its cells, or on the list of large ones.
    bool gridded = false;
    bool gridLarge = false;
    int cellX0 = 0, cellZ0 = 0, cellX1 = -1, cellZ1 = -1;
    std::uint64_t rayStamp = 0; // the last ray that took it as a candidate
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

// The solid standalone colliders (static, not triggers) by the ground cells their bounds cover, so
// that a short ray finds its candidates in a few cells instead of walking the broadphase trees
// (whose large leaves, the ground and the long walls, make every ray visit most nodes).
struct StaticGrid {
    static constexpr float kCell = 16.f;         // metres
    static constexpr int kMaxCellsPerCollider = 64; // more: on the list of large colliders
    static constexpr int kMaxCellsPerRay = 16;      // more: the ray walks the trees instead
    std::unordered_map<std::uint64_t, std::vector<ColliderRec*>> cells;
    std::vector<ColliderRec*> large;

    // Cells reach this far either way; a collider or ray beyond (or at an infinity) counts in the
    // edge cell, so far positions still meet there and the cell arithmetic stays in range.
    static constexpr int kMaxCell = 1 << 28;
    // The cell of a coordinate; NaN has none (callers test for it first) and gives 0.
    static int cellOf(float v) {
        const float c = std::floor(v / kCell);
        if (!(c > -static_cast<float>(kMaxCell))) return std::isnan(c) ? 0 : -kMaxCell;
        if (c >= static_cast<float>(kMaxCell)) return kMaxCell;
        return static_cast<int>(c);
    }
    static bool placeable(float lo, float hi) { return !std::isnan(lo) && !std::isnan(hi); }
    static std::uint64_t key(int x, int z) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
    }
    // Puts the collider where its broadphase bounds are now (after any move).
    void place(ColliderRec& c);
    void remove(ColliderRec& c);
};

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
    phys::StaticGrid grid;
    std::uint64_t rayCount = 0;
    std::vector<btCollisionObject*> rayCandidates;    // the same
    std::vector<PhysicsStepListener*> listeners;
    bool topologyDirty = true; // bodies came or went: every collider's owner is looked at again
    int sleeping = 0;          // bodies asleep, so that placing a static collider looks for them only then
    // Called right before and right after Bullet's own step (benchmarks time it inside the frame).
    void (*aroundBulletStep)(void* context, bool before) = nullptr;
    void* aroundBulletStepContext = nullptr;
    std::uint64_t nextId = 1;

    struct Pair {
        bool trigger = false;
        glm::vec3 point{0.f};
        glm::vec3 normalOnB{0.f, 1.f, 0.f}; // from the second collider towards the first
    };
    struct Contact {
        std::pair<std::uint64_t, std::uint64_t> key; // (smaller id, larger id)
        Pair info;
        std::uint32_t order = 0; // found in this order: of two points of a pair the first counts
        const btCollisionObject* a = nullptr; // the Bullet objects it came from
        const btCollisionObject* b = nullptr;
    };
    std::vector<Contact> contacts;      // the last step's, sorted by key, one per pair
    std::vector<Contact> contactsSpare; // the buffer the next step fills
    std::uint64_t contactsCleared = 0;  // counts clears, so that a step's delivery sees one happen
    std::vector<Contact> contactsResting; // reused: the last step's pairs of objects still at rest
    // Colliders, bodies or their shapes came, went or changed (counted), and the count the last
    // complete delivery of contacts saw: only while they match may pairs at rest be carried over.
    std::uint64_t structure = 0, structureDelivered = ~std::uint64_t{0};
    std::uint64_t deliveries = 0;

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
