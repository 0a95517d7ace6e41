#pragma once
// The loaded scene: its root objects, the components in creation order, and the destroy queue.
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Render.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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
            if (auto c = ordered_[i].lock()) f(*c);
    }
    // First live component of a type among loaded objects, in scene order.
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (const auto& r : roots_)
            if (auto* t = r->template getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // While deferred (a scene being built by a loader), objects are added without running any
    // hook; activate() then creates and enables everything in scene order.
    void deferActivation() { activationDeferred_ = true; }
    void activate();
    // Takes objects kept from the previous scene (already created) into this one.
    void adopt(std::vector<std::shared_ptr<SceneObject>> kept);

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
    void destroyNow(SceneObject& o);

    Runtime* runtime_;
    std::vector<std::shared_ptr<SceneObject>> roots_;
    std::vector<std::weak_ptr<Component>> ordered_;
    std::vector<std::weak_ptr<SceneObject>> pendingObjects_;
    std::vector<std::weak_ptr<Component>> pendingComponents_;
    std::uint64_t nextOrder_ = 1;
    bool activationDeferred_ = false;
    int spawnDepth_ = 0;
    std::size_t spawnedObjects_ = 0; // by the outermost instantiate running now
};

} // namespace sk
