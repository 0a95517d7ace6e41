/*
 * Pushes activation down the object tree, derives world poses on demand and relinks objects
 * between parents. A switch walks the subtree and runs component hooks, unless there is no scene
 * or the scene defers activation. A transform change works the other way: it marks the subtree out
 * of date, and the next read recomputes the pose from the parent chain. Relinking needs both, so
 * it settles links and pose first and runs hooks last.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <atomic>

namespace sk {

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}
SceneObject::~SceneObject() = default;

// Out of line because the header's templates see Component only as a forward declaration.
bool SceneObject::componentGone(const Component& c) { return c.destroyed_; }

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Counted even while activation is deferred, since the object's own flag has changed already.
    if (scene_) ++scene_->activeSelfChanges_;
    if (!scene_ || scene_->activationDeferred_) return;
    propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::propagateActive(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroyed_;
    // An unchanged result ends the walk: a child whose own flag is off stays off when its parent
    // comes on, and its subtree is not visited.
    if (now == activeInHierarchy_) return;
    // Set before any hook runs, so hooks read the new state and a nested call with the same result
    // returns at once.
    activeInHierarchy_ = now;
    // Index loops: a hook may add components or children while we walk.
    if (now) {
        // A hook may switch this object off again; the nested call has then disabled its parts, so
        // the loop must stop rather than enable more.
        for (std::size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            // The copied shared_ptr keeps the component alive and reachable if a hook makes the
            // vector reallocate.
            auto c = components_[i];
            if (c->destroyed_) continue;
            c->create();
            if (activeInHierarchy_ && c->enabled_) c->enableNow();
        }
        for (std::size_t i = 0; i < children_.size() && activeInHierarchy_; ++i) {
            auto ch = children_[i];
            ch->propagateActive(true);
        }
    } else {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            auto c = components_[i];
            c->disableNow();
            if (scene_) {
                scene_->runtime().scheduler().stopAll(*c);
            }
        }
        for (std::size_t i = 0; i < children_.size(); ++i) {
            auto ch = children_[i];
            ch->propagateActive(false);
        }
    }
}

// Changes the scene pointers alone; the scene's root list and activation are left to the caller.
void SceneObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& ch : children_) ch->setSceneRecursive(scene);
}

Component* SceneObject::attachComponent(std::shared_ptr<Component> component) {
    Component* raw = component.get();
    raw->object_ = this;
    components_.push_back(std::move(component));
    // Must come before the hooks: a remembered miss for this class would hide the new component
    // from getComponent.
    forgetLookups();
    if (scene_ && !scene_->activationDeferred_ && activeInHierarchy_) {
        raw->create();
        if (activeInHierarchy_ && raw->enabled_) raw->enableNow();
    }
    return raw;
}

Component* SceneObject::getComponentByClass(std::string_view className) const {
    for (const auto& c : components_)
        if (!c->destroyed_ && c->className() == className) return c.get();
    return nullptr;
}

// --- transform -------------------------------------------------------------------------------

glm::mat4 SceneObject::localMatrix() const {
    // Scale applies first, then rotation, then translation: with position (5,0,0), scale 2 and no
    // rotation, the point (1,0,0) lands at (7,0,0).
    glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

void SceneObject::markPoseDirty() {
    auto mark = [](SceneObject& o) {
        // An object is listed when it goes from up to date to out of date, so this test must
        // precede setting the flag.
        if (!o.poseDirty_ && o.poseFollowers_ > 0 && o.scene_ && !o.listedAsMoved_) {
            o.scene_->moved_.push_back(&o);
            o.listedAsMoved_ = true;
        }
        o.poseDirty_ = true;
    };
    mark(*this);
    if (children_.empty()) return; // most objects that move every frame
    // Depth first through the children; a child already out of date has only such below it.
    // One scratch stack per thread (scenes are built on a loading thread too), kept between calls.
    thread_local std::vector<SceneObject*> stack;
    stack.clear();
    for (const auto& ch : children_) stack.push_back(ch.get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->poseDirty_) continue;
        mark(*o);
        for (const auto& ch : o->children_) stack.push_back(ch.get());
    }
}

void SceneObject::updateWorldPose() const {
    // The same arithmetic as working it out from the root at each read, so nothing moves by a bit.
    const glm::mat4 local = localMatrix();
    if (parent_) {
        // Reading the parent's pose refreshes every ancestor first. That keeps the rule
        // markPoseDirty relies on: nothing up to date lies below something out of date.
        const WorldPose& p = parent_->worldPose();
        pose_.matrix = p.matrix * local;
        pose_.position = glm::vec3(p.matrix * glm::vec4(localPosition_, 1.f));
        pose_.rotation = glm::normalize(p.rotation * localRotation_);
        // Multiplied per axis, ignoring rotation. Under a parent scaled (2,1,1), a child turned 90
        // degrees about Z still reports (2,1,1), though the matrix stretches the child's own Y
        // axis.
        pose_.scale = p.scale * localScale_;
    } else {
        pose_ = WorldPose{local, localPosition_, localRotation_, localScale_};
    }
    poseDirty_ = false;
    inverseDirty_ = true;
}

const glm::mat4& SceneObject::worldToLocalMatrix() const {
    // Must be read before testing inverseDirty_, because refreshing the pose is what sets that
    // flag.
    const WorldPose& pose = worldPose();
    if (inverseDirty_) {
        inverse_ = glm::inverse(pose.matrix);
        inverseDirty_ = false;
    }
    return inverse_;
}

glm::mat4 SceneObject::worldMatrix() const { return worldPose().matrix; }

void SceneObject::setPosition(const glm::vec3& world) {
    // With a parent at (10,0,0), scale 2 and no rotation, world (14,0,0) becomes local (2,0,0).
    setLocalPosition(parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(world, 1.f)) : world);
}

void SceneObject::setRotation(const glm::quat& world) {
    setLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world));
}

void SceneObject::setPose(const glm::vec3& world, const glm::quat& rot) {
    setPosition(world);
    setRotation(rot);
}


glm::vec3 SceneObject::transformPoint(const glm::vec3& local) const {
    return glm::vec3(worldMatrix() * glm::vec4(local, 1.f));
}

glm::vec3 SceneObject::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.f));
}

void SceneObject::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // An up vector nearly parallel to the direction cannot fix the roll. With the default up, a
    // target straight overhead gives a dot of 1, and +Z takes over.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = {0.f, 0.f, 1.f};
    // Our forward is +Z; quatLookAt looks down -Z, so look away from the target.
    setRotation(glm::quatLookAt(-dir, up));
}

// --- hierarchy -------------------------------------------------------------------------------

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    // Read before relinking, as world values derive from the parent chain.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    // Holds the object while no list owns it; it must already be owned by a shared_ptr.
    std::shared_ptr<SceneObject> self = shared_from_this();
    if (parent_)
        std::erase(parent_->children_, self);
    else if (scene_)
        std::erase(scene_->roots_, self);
    parent_ = newParent;
    markPoseDirty();
    if (newParent) {
        newParent->children_.push_back(self);
        if (newParent->scene_ != scene_) setSceneRecursive(newParent->scene_);
    } else if (scene_) {
        scene_->roots_.push_back(self);
    }
    if (keepWorldPose) {
        setPose(wp, wr);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.f);
        // World scale 6 under a parent of scale 2 gives local 3; the floor of 1e-6 avoids dividing
        // by zero.
        setLocalScale(ws / glm::max(ps, glm::vec3(1e-6f)));
    }
    if (scene_ && !scene_->activationDeferred_) propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Keeps the child's local values, so its world pose follows the new parent. The child is not
// removed from a previous parent's list, so pass one that has none.
void SceneObject::addChild(std::shared_ptr<SceneObject> child) {
    child->parent_ = this;
    child->markPoseDirty();
    child->setSceneRecursive(scene_);
    children_.push_back(child);
    if (scene_ && !scene_->activationDeferred_) child->propagateActive(activeInHierarchy_);
}

// Empty parts are skipped, so "/A//B" equals "A/B" and an empty path returns this object. There is
// no backtracking: if two children are named A and the second alone holds B, "A/B" gives nullptr.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (const auto& ch : at->children_)
            if (!ch->destroyed_ && ch->name == part) {
                next = ch.get();
                break;
            }
        at = next;
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
    return (parent_ ? parent_->path() : std::string()) + "/" + name;
}

SceneObject* SceneObject::root() {
    SceneObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

} // namespace sk
