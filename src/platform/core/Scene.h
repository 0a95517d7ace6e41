#pragma once
// The loaded scene: its root objects, the components in creation order, and the destroy queue.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Render.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class SceneObject;
class Component;
class Runtime;

// A stored object tree that is copied into the scene. Each copy is built anew, so copies never
// share state with the template or with each other.
struct Template {
    std::string name;
    std::function<std::shared_ptr<SceneObject>()> build;
};
using TemplateRef = std::shared_ptr<const Template>;

class Scene {
public:
    explicit Scene(Runtime& runtime) : runtime_(&runtime) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Runtime& runtime() const { return *runtime_; }
    int buildIndex = -1;
    std::string name;
    RenderSettings render;

    // Creates an (active) object at the root, or under `parent`.
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Puts a tree built outside the scene into it; creation and enable run for the parts that
    // are active in the hierarchy.
    SceneObject* add(std::shared_ptr<SceneObject> root, SceneObject* parent = nullptr);
    // Copies a template into the scene at a world pose. A copy whose components copy templates
    // in turn is limited: at most kMaxSpawnDepth copies inside copies and kMaxSpawnObjects
    // objects made by one outermost call; past either the copy is refused (nullptr, a log line).
    static constexpr int kMaxSpawnDepth = 16;
    static constexpr std::size_t kMaxSpawnObjects = 10000;
    SceneObject* instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                             SceneObject* parent = nullptr);

    // Destroy takes effect at the end of the frame.
    void destroy(SceneObject* object);
    void destroy(Component* component);

    const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }
    // "/A/B" from the root; nullptr when absent.
    SceneObject* find(std::string_view path) const;
    // First object active in the hierarchy with the tag, in scene order.
    SceneObject* findWithTag(std::string_view tag) const;

    // Live components in creation order (those created so far).
    template <class F>
    void forEachComponent(F&& f) const {
        for (std::size_t i = 0; i < ordered_.size(); ++i)
            if (Component* c = ordered_[i]; !c->destroyed_) f(*c);
    }

    // The frame's passes: each per-frame hook calls, in creation order, the started, active and
    // enabled components whose class has that hook. A pass's list holds only started components
    // switched on (they join when they start or come back on, in creation order, and leave after
    // a pass once switched off or destroyed); a class that leaves the hook to the empty default
    // drops off that list at its first call, and a component resting from its update (see
    // Component::restUpdate) after the pass it rested in. Components are freed only after every
    // list has let go of them (the graveyard).
    enum class Pass : std::size_t { FixedUpdate, Update, LateUpdate, Gui, Count };
    template <class F>
    void runPass(Pass pass, F&& call) {
        const auto p = static_cast<std::size_t>(pass);
        std::vector<Component*>& list = passes_[p];
        // Index loop: a hook may switch components on, which join the list in creation order;
        // those joining behind the cursor move it on (see joinPasses).
        for (std::size_t& i = cursor_[p] = 0; i < list.size(); ++i) {
            Component* c = list[i];
            // Switched on and not destroyed, read from the component itself: its object's
            // activity reaches it through enableNow/disableNow (the same answer as
            // isActiveAndEnabled for a started component, one memory read fewer).
            assert(c->enableCalled_ == c->isActiveAndEnabled() || c->destroyed_);
            if (c->enableCalled_ && !c->destroyed_) {
                call(*c);
                if (c->skippedHooks() & passBit(pass)) prune_[p] = true;
            }
        }
        cursor_[p] = kNoCursor;
        if (prune_[p]) prunePass(pass);
    }
    // Runs onFirstFrame for the components enabled since the last call that have not started,
    // in creation order. Those switched on during this call start at the next one.
    void startPending();
    // First live component of a type among loaded objects, in scene order.
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (const auto& r : roots_)
            if (auto* t = r->template getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // Counts the objects switched on or off (their own active flag) in this scene: a component
    // that keeps a list of its objects that are on knows it is still right while the count is
    // what its own switching left it at.
    std::uint64_t activeSelfChanges() const { return activeSelfChanges_; }

    // While deferred (a scene being built by a loader), objects are added without running any
    // hook; activate() then creates and enables everything in scene order.
    void deferActivation() { activationDeferred_ = true; }
    void activate();
    // Takes objects kept from the previous scene (already created) into this one.
    void adopt(std::vector<std::shared_ptr<SceneObject>> kept);

    // The followed objects (SceneObject::followPose) whose pose went out of date since the last
    // call, appended to `out`, each once until the follower calls movedTaken() on it. They may
    // have been destroyed since: look them up by address before touching one.
    void takeMovedObjects(std::vector<SceneObject*>& out) {
        out.insert(out.end(), moved_.begin(), moved_.end());
        moved_.clear();
    }

    // Runs at the end of the frame: destroys what was marked, compacts the lists.
    void processDestroys();
    // Moves the objects marked keepOnLoad out of this scene (for the next one).
    std::vector<std::shared_ptr<SceneObject>> takeKeptObjects();
    // Destroys everything (scene unload).
    void destroyAll();

private:
    friend class SceneObject;
    friend class Component;
    void registerCreated(Component& c);
    void awaitStart(Component& c);
    // A started component switched on joins the lists of the hooks its class may have; one
    // switched off is let go after the next pass.
    void joinPasses(Component& c);
    void leavePasses() {
        for (bool& p : prune_) p = true;
    }
    void prunePass(Pass pass);
    void destroyNow(SceneObject& o);
    void bury(std::shared_ptr<Component> c) { graveyard_.push_back(std::move(c)); }
    // Drops the destroyed from every list, then frees them.
    void releaseDestroyed();
    static constexpr std::uint8_t passBit(Pass pass) {
        constexpr std::uint8_t bits[] = {Component::kFixedUpdateHook, Component::kUpdateHook, Component::kLateUpdateHook,
                                         Component::kGuiHook, 0};
        return bits[static_cast<std::size_t>(pass)];
    }

    Runtime* runtime_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    // Created components in creation order, and per pass those that may have the hook. Plain
    // pointers: a destroyed component is kept in graveyard_ until these lists are clean.
    std::vector<Component*> ordered_;
    static constexpr std::size_t kPasses = static_cast<std::size_t>(Pass::Count);
    static constexpr std::size_t kNoCursor = static_cast<std::size_t>(-1);
    std::vector<Component*> passes_[kPasses];
    std::size_t cursor_[kPasses] = {kNoCursor, kNoCursor, kNoCursor, kNoCursor};
    bool prune_[kPasses] = {};
    std::vector<Component*> starting_;
    std::vector<std::shared_ptr<Component>> graveyard_;
    std::vector<SceneObject*> moved_;
    std::vector<std::weak_ptr<SceneObject>> pendingObjects_;
    std::vector<std::weak_ptr<Component>> pendingComponents_;
    bool activationDeferred_ = false;
    std::uint64_t activeSelfChanges_ = 0;
    int spawnDepth_ = 0;
    std::size_t spawnedObjects_ = 0; // by the outermost instantiate running now
};

} // namespace sk
