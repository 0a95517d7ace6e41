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

// Where a record stands in a grid of ground cells: its cells, or on the grid's list of large ones.
struct GridCells {
    bool gridded = false;
    bool large = false;
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    std::uint64_t rayStamp = 0; // the last ray that took it as a candidate
};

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
    GridCells cells; // where it stands in the grid of sleeping bodies (rays), while asleep
    bool attending = false; // asleep, and on the list of bodies the next sync looks at
    bool justSlept = false; // fell asleep in the last step: the next one looks at it once more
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
    GridCells cells; // where it stands in the static grid (rays)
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

// Records (static colliders, sleeping bodies) by the ground cells their broadphase bounds cover,
// so that a short ray finds its candidates in a few cells instead of walking the broadphase trees
// (whose large leaves, the ground and the long walls, make every ray visit most nodes) or every
// body. The records have a `cells` (GridCells) member.
template <class Rec>
struct CellGrid {
    static constexpr float kCell = 32.f;        // metres: a camera's or a wheel's ray stays in one or two
    static constexpr int kMaxCellsPerCollider = 64; // more: on the list of large records
    static constexpr int kMaxCellsPerRay = 16;      // more: the ray walks the trees instead
    std::unordered_map<std::uint64_t, std::vector<Rec*>> cells;
    std::vector<Rec*> large;

    // Cells reach this far either way; a record or ray beyond (or at an infinity) counts in the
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
    // Puts the record where `proxy`'s bounds are now (after any move); none: out of the grid.
    void place(Rec& r, const btBroadphaseProxy* proxy) {
        remove(r);
        if (!proxy) return;
        GridCells& g = r.cells;
        g.gridded = true;
        // Bounds that are no numbers belong to no cell: such a record is looked at by every ray.
        if (!placeable(proxy->m_aabbMin.x(), proxy->m_aabbMax.x()) || !placeable(proxy->m_aabbMin.z(), proxy->m_aabbMax.z())) {
            g.large = true;
            large.push_back(&r);
            return;
        }
        const int x0 = cellOf(proxy->m_aabbMin.x()), x1 = cellOf(proxy->m_aabbMax.x());
        const int z0 = cellOf(proxy->m_aabbMin.z()), z1 = cellOf(proxy->m_aabbMax.z());
        if (static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCellsPerCollider) {
            g.large = true;
            large.push_back(&r);
            return;
        }
        g.large = false;
        g.x0 = x0, g.x1 = x1, g.z0 = z0, g.z1 = z1;
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) cells[key(x, z)].push_back(&r);
    }
    void remove(Rec& r) {
        GridCells& g = r.cells;
        if (!g.gridded) return;
        g.gridded = false;
        if (g.large) {
            std::erase(large, &r);
            return;
        }
        for (int x = g.x0; x <= g.x1; ++x)
            for (int z = g.z0; z <= g.z1; ++z) {
                auto it = cells.find(key(x, z));
                if (it == cells.end()) continue;
                std::erase(it->second, &r);
                if (it->second.empty()) cells.erase(it);
            }
    }
};

// Bullet's world, with the per-step work on bodies that sleep left out where it changes nothing:
// Bullet predicts the motion of every body each step, sleeping ones too (at rest, to where they
// are). A sleeping body's predicted pose is read nowhere before it wakes, and a body woken in
// the step is integrated from its own pose, so sleeping bodies are skipped.
class RestingWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
};

// Bullet's narrow phase of a broadphase pair, first asking what Bullet asks first: two objects
// that both sleep (or stand still) are left alone.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// A sleeping body that the next sync must look at (one of its objects moved, its shape changed).
void attend(PhysicsWorld::Impl& m, BodyRec& b);
// Puts a body to sleep in our books (after Bullet did, its bounds where it rests) or wakes it.
void setAsleep(PhysicsWorld::Impl& m, BodyRec& b, bool asleep);
// The solid standalone collider into the static grid where its bounds are now (or out of it).
void gridPlace(PhysicsWorld::Impl& m, ColliderRec& c);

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
    phys::RestingWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<phys::BodyRec>> bodies;       // in registration order
    std::vector<phys::BodyRec*> awake;                        // those not asleep, in the same order
    std::vector<phys::BodyRec*> touched; // asleep, and moved or changed since the last sync
    std::vector<phys::BodyRec*> resting; // those asleep
    std::vector<phys::BodyRec*> live;    // reused: the bodies a sync looks at
    std::vector<phys::BodyRec*> stepBodies; // reused: the bodies the step looks at
    std::vector<std::unique_ptr<phys::ColliderRec>> colliders;// in registration order
    std::map<std::uint64_t, phys::ColliderRec*> colliderById;
    std::unordered_map<const Collider*, phys::ColliderRec*> byCollider;
    // The colliders on each followed object; a sync looks only at those whose object moved
    // (or changed scale) and those new since the last one.
    std::unordered_map<const SceneObject*, std::vector<phys::ColliderRec*>> byObject;
    std::vector<phys::ColliderRec*> queued;
    std::vector<SceneObject*> moved; // reused buffer
    btAlignedObjectArray<const btDbvtNode*> rayStack; // reused by every ray test
    // The solid standalone colliders (static, not triggers), and the bodies asleep, by ground cell.
    phys::CellGrid<phys::ColliderRec> grid;
    phys::CellGrid<phys::BodyRec> sleepers;
    std::uint64_t rayCount = 0;
    std::vector<btCollisionObject*> rayCandidates;    // the same
    std::vector<PhysicsStepListener*> listeners;
    std::vector<PhysicsStepListener*> stepListeners; // reused: those the step calls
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
    // The last step's pairs, each sorted by key, one per pair: those found in Bullet's manifolds,
    // and those of two objects at rest carried over from the step before.
    std::vector<Contact> contacts;
    std::vector<Contact> contactsResting;
    std::vector<Contact> contactsSpare, restingSpare; // the buffers the next step fills
    std::uint64_t contactsCleared = 0;  // counts clears, so that a step's delivery sees one happen
    // Colliders, bodies or their shapes came, went or changed (counted), and the count the last
    // complete delivery of contacts saw: only while they match may pairs at rest be carried over.
    std::uint64_t structure = 0, structureDelivered = ~std::uint64_t{0};
    // Something at rest stirred (a body woke, a static collider moved; counted), and the count the
    // last complete delivery saw: while they match, the pairs carried over all stay at rest.
    std::uint64_t stirred = 0, stirredDelivered = ~std::uint64_t{0};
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
