#pragma once
// A scene object: name, tag, activation, a transform with parent and children, and components.
#include "platform/core/Ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

class Component;
class Scene;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    // Activation. activeInHierarchy is true when this object and all its parents are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Transform. Local values are relative to the parent; world values are derived, worked out
    // when first read and kept until a local value or a parent above changes.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) {
        if (p == localPosition_) return; // the same value moves nothing
        localPosition_ = p;
        poseChanged();
    }
    void setLocalRotation(const glm::quat& r) {
        if (r == localRotation_) return; // the same value moves nothing
        localRotation_ = r;
        poseChanged();
    }
    void setLocalScale(const glm::vec3& s) {
        if (s == localScale_) return; // the same value moves nothing
        localScale_ = s;
        poseChanged();
    }

    struct WorldPose {
        glm::mat4 matrix{1.f};
        glm::vec3 position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
    };
    const WorldPose& worldPose() const {
        if (poseDirty_) updateWorldPose();
        return pose_;
    }
    // The inverse of the world matrix, worked out when first asked for after a change.
    const glm::mat4& worldToLocalMatrix() const;
    // Followed objects (those with colliders, counted) are listed on their scene when their pose
    // goes out of date after it was read (Scene::takeMovedObjects).
    void followPose(bool on) {
        poseFollowers_ += on ? 1 : -1;
        if (on) listedAsMoved_ = false;
    }
    // Taken off the moved list by whoever follows it (so the list holds each object once).
    void movedTaken() { listedAsMoved_ = false; }

    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;
    glm::vec3 position() const { return worldPose().position; }
    glm::quat rotation() const { return worldPose().rotation; }
    glm::vec3 lossyScale() const { return worldPose().scale; }
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setPose(const glm::vec3& world, const glm::quat& rotation);
    glm::vec3 forward() const { return rotation() * glm::vec3(0.f, 0.f, 1.f); } // +Z
    glm::vec3 right() const { return rotation() * glm::vec3(1.f, 0.f, 0.f); }   // +X
    glm::vec3 up() const { return rotation() * glm::vec3(0.f, 1.f, 0.f); }      // +Y
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    void lookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0.f, 1.f, 0.f});

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    std::size_t childCount() const { return children_.size(); }
    // Moves this object under `newParent` (nullptr: to the scene root), keeping its world pose
    // unless keepWorldPose is false.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    void addChild(std::shared_ptr<SceneObject> child); // for building trees before they are in a scene
    // Finds a descendant by a relative path "A/B/C" (direct children first on each step).
    SceneObject* find(std::string_view path) const;
    std::string path() const; // "/Root/Child" from the scene root
    SceneObject* root();

    // Components, in the order they were added.
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    Component* attachComponent(std::shared_ptr<Component> component);
    // The first live component that is a T. Asked for every frame by many components, so the
    // last few answers (misses too) are kept until this object's components change.
    template <class T>
    T* getComponent() const {
        const std::type_info* want = &typeid(T);
        for (const auto& [type, found] : lookups_)
            if (type == want) return static_cast<T*>(found);
        T* hit = nullptr;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !componentGone(*c)) {
                hit = t;
                break;
            }
        lookups_[nextLookup_] = {want, hit};
        nextLookup_ = static_cast<std::uint8_t>((nextLookup_ + 1) % lookups_.size());
        return hit;
    }
    template <class T>
    Ref<T> getRef() const {
        for (const auto& c : components_)
            if (auto t = std::dynamic_pointer_cast<T>(c); t && !componentGone(*c)) return Ref<T>(t);
        return {};
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (auto* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !componentGone(*c)) out.push_back(t);
        for (const auto& ch : children_) ch->getComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    Component* getComponentByClass(std::string_view className) const;

    Scene* scene() const { return scene_; }
    bool isDestroyed() const { return destroyed_; }
    // Survives scene loads (only for objects at the scene root).
    bool keepOnLoad = false;

private:
    friend class Scene;
    friend class Component;
    static bool componentGone(const Component& c);
    void propagateActive(bool parentActiveInHierarchy);
    void setSceneRecursive(Scene* scene);

    // Marks this object's world pose, and those of everything under it, as out of date. An
    // object out of date has only out-of-date objects under it, so marking stops there.
    void poseChanged() {
        if (!poseDirty_) markPoseDirty();
    }
    void markPoseDirty();
    void updateWorldPose() const;

    std::string_view nameView() const { return name; }
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    mutable WorldPose pose_;
    // Answers of getComponent by class; forgotten whenever a component comes or goes.
    void forgetLookups() const { lookups_.fill({nullptr, nullptr}); }
    mutable std::array<std::pair<const std::type_info*, void*>, 4> lookups_{};
    mutable std::uint8_t nextLookup_ = 0;
    mutable bool poseDirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable glm::mat4 inverse_{1.f};
    int poseFollowers_ = 0;
    bool listedAsMoved_ = false;
};

// Switches an object that may be gone (then nothing happens).
inline void setActive(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
inline void setActive(const Ref<SceneObject>& o, bool on) { setActive(o.get(), on); }

} // namespace sk
