#pragma once
// The physics of a run: one Bullet world stepped at the fixed step (50 Hz), the sync between
// scene transforms and bodies, contact callbacks and ray casts. Deterministic: the same scene
// and the same inputs give the same poses, step for step.
//
// Each fixed step: component fixed updates (by the runtime) -> transforms and fields of the
// scene into the bodies -> vehicles set their wheels -> the Bullet step -> drag -> dynamic
// bodies write their object's pose and velocity -> vehicles read wheels -> contact callbacks.
//
// Contacts go to every active and enabled component of both objects (and of the body's object
// when the collider sits on a child): onTriggerExit, then onTriggerEnter, then onCollisionEnter,
// in a fixed order. A collider that is disabled or deactivated simply leaves: no exit is sent;
// when it comes back inside a trigger it gets a new enter on the next step.
#include "platform/core/Runtime.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace sk {

namespace phys {
struct BodyRec;
struct ColliderRec;
}

class Collider;
class Rigidbody;
class SceneObject;

struct RaycastHit {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    SceneObject* object() const;
};

// Layer 2 is "ignore ray casts"; the default ray layers are all others.
constexpr int kIgnoreRaycastLayer = 2;
constexpr unsigned kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

// Something stepped with the physics (vehicles).
class PhysicsStepListener {
public:
    virtual ~PhysicsStepListener() = default;
    virtual void beforePhysicsStep(float dt) = 0;
    virtual void afterPhysicsStep(float dt) = 0;
    // The Bullet body of this Rigidbody is about to go (disabled, destroyed, rebuilt).
    virtual void bodyRemoved(Rigidbody&) {}
};

class PhysicsWorld final : public EngineSystem {
public:
    // The physics of this run, created on first use.
    static PhysicsWorld& of(Runtime& runtime);
    static PhysicsWorld* find(Runtime& runtime);

    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;

    void fixedStep(float dt) override;
    void sceneUnloading() override;

    // Ray cast against solid colliders of the given layers. Trigger volumes are never hit, nor
    // a collider the ray starts inside, nor the colliders of `ignore` (an object with a body, or
    // any object whose subtree is skipped).
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float length, RaycastHit* hit = nullptr,
                 const SceneObject* ignore = nullptr, unsigned layerMask = kDefaultRaycastLayers);

    // Ray casts in a row with nothing changed between them (one component's, within one of its
    // calls): the first brings Bullet up to date with the scene, the others take it as it is.
    class RayBatch {
    public:
        explicit RayBatch(PhysicsWorld* world) : world_(world) {
            if (world_) ++world_->rayBatches_;
        }
        ~RayBatch() {
            if (world_ && --world_->rayBatches_ == 0) world_->batchSynced_ = false;
        }
        RayBatch(const RayBatch&) = delete;
        RayBatch& operator=(const RayBatch&) = delete;

    private:
        PhysicsWorld* world_;
    };

    // The pose to draw for an object: interpolated for dynamic bodies, the transform otherwise.
    void drawPose(const SceneObject& object, glm::vec3& position, glm::quat& rotation) const;

    glm::vec3 gravity() const { return gravity_; }
    void setGravity(const glm::vec3& g);
    std::uint64_t stepCount() const { return steps_; }

    // Used by the physics components and vehicles.
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addListener(PhysicsStepListener* listener);
    void removeListener(PhysicsStepListener* listener);
    // Brings Bullet up to date with the scene now (bodies, shapes, static poses).
    void sync();
    // The same, as far as a ray cast can tell.
    void syncForRays();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    void queue(phys::ColliderRec& c);
    void placeQueued();
    void assignOwners();
    void syncScene();
    enum class BodyList { All, ForRays, ForStep };
    void listBodies(BodyList which, std::vector<phys::BodyRec*>& list);
    void syncBodies(std::vector<phys::BodyRec*>& list);
    // The step's parts: fields and forces in, poses and velocities out, contacts to components.
    void pushBodies();
    void pullBodies(float dt);
    void deliverContacts();

    Runtime* runtime_;
    std::unique_ptr<Impl> impl_;
    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    std::uint64_t steps_ = 0;
    int rayBatches_ = 0;      // open RayBatch scopes
    bool batchSynced_ = false; // their first ray has synced
};

} // namespace sk
