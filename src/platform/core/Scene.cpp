/*
 * Keeps the tree of scene objects and decides when their components' hooks run. Objects enter
 * through add, and activation registers components in creation order; startPending gives waiting
 * ones their first frame and puts them in the per-pass lists. Destruction is normally requested
 * during a frame and carried out by processDestroys at its end. The pass, order and start lists
 * hold raw pointers, so destroyed components stay owned by the graveyard until releaseDestroyed
 * has removed them from those lists. On a scene load, takeKeptObjects and adopt carry surviving
 * roots into the next scene before activate lets its hooks run.
 */
#include "platform/core/Scene.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <atomic>

namespace sk {

// Destroying components goes through the runtime's scheduler, so the scheduler must outlive the
// scene; Runtime declares it earlier for that. After an explicit destroyAll this second call finds
// no roots.
Scene::~Scene() { destroyAll(); }

SceneObject* Scene::createObject(std::string objectName, SceneObject* parent) {
    return add(std::make_shared<SceneObject>(std::move(objectName)), parent);
}

// The tree takes over ownership and the returned pointer is a plain view of the object. Scene,
// pose and parent links are set before activation, because hooks may look at any of them.
SceneObject* Scene::add(std::shared_ptr<SceneObject> root, SceneObject* parent) {
    SceneObject* raw = root.get();
    root->setSceneRecursive(this);
    root->markPoseDirty();
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(std::move(root));
    } else {
        root->parent_ = nullptr;
        roots_.push_back(std::move(root));
    }
    // While activation is deferred the object just sits in the tree, and activate reaches it later
    // through its root. Otherwise a child under an inactive parent starts out inactive as well.
    if (!activationDeferred_) raw->propagateActive(parent ? parent->activeInHierarchy_ : true);
    return raw;
}

SceneObject* Scene::instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                                SceneObject* parent) {
    if (!t.build) return nullptr;
    // Depth 0 means this copy was not requested by a hook of another copy, so the object budget
    // starts afresh. Nested copies share it: an outer copy of 10 objects whose hooks copy 5 more
    // has used 15.
    if (spawnDepth_ == 0) spawnedObjects_ = 0;
    if (spawnDepth_ >= kMaxSpawnDepth) {
        Log::write("Refused to copy template '" + t.name + "': copies nested " + std::to_string(kMaxSpawnDepth) +
                   " deep (a template whose copies keep copying)");
        return nullptr;
    }
    std::shared_ptr<SceneObject> copy = t.build();
    if (!copy) return nullptr;
    // Counts the copy's whole tree with an explicit stack before anything is added, so a refused
    // copy never enters the scene.
    std::size_t objects = 0;
    std::vector<const SceneObject*> stack{copy.get()};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        ++objects;
        for (const auto& ch : o->children()) stack.push_back(ch.get());
    }
    if (spawnedObjects_ + objects > kMaxSpawnObjects) {
        Log::write("Refused to copy template '" + t.name + "': one copy would make more than " +
                   std::to_string(kMaxSpawnObjects) + " objects");
        return nullptr;
    }
    spawnedObjects_ += objects;
    // Pose first, in world space, then into the tree so creation hooks see the final pose.
    if (parent) {
        // The requested pose is in world space but the object stores a local one. With an
        // unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) becomes local
        // (2, 0, 0).
        copy->setLocalPosition(glm::vec3(parent->worldToLocalMatrix() * glm::vec4(position, 1.f)));
        copy->setLocalRotation(glm::normalize(glm::inverse(parent->rotation()) * rotation));
    } else {
        copy->setLocalPosition(position);
        copy->setLocalRotation(rotation);
    }
    // Adding can run creation hooks that call instantiate again; the raised depth is how those
    // calls know they are nested.
    ++spawnDepth_;
    SceneObject* added = add(std::move(copy), parent);
    --spawnDepth_;
    return added;
}

// Only queues a weak handle, so the object stays usable until processDestroys. An object that is
// gone by then, or was queued twice, is skipped there.
void Scene::destroy(SceneObject* object) {
    if (object) pendingObjects_.push_back(object->weak_from_this());
}

void Scene::destroy(Component* component) {
    if (component) pendingComponents_.push_back(component->weak_from_this());
}

// Inactive roots are found too. For "car/wheel" a root named "car" is asked for "wheel"; if it has
// none, the search goes on to the next root of that name.
SceneObject* Scene::find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->destroyed_ || r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (SceneObject* hit = r->find(path.substr(slash + 1))) return hit;
    }
    return nullptr;
}

// Depth-first, parents before children. Pushing in reverse makes the first root or child come off
// the stack first, so the earliest match in tree order wins. An inactive object hides its whole
// subtree.
SceneObject* Scene::findWithTag(std::string_view tag) const {
    std::vector<const SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy_) continue;
        if (o->tag == tag && !o->destroyed_) return const_cast<SceneObject*>(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

namespace {
// One count for the whole program, so components kept across a load stay ahead of the new
// scene's in creation order.
std::atomic<std::uint64_t> nextCreationOrder{1};
} // namespace

void Scene::registerCreated(Component& c) {
    c.creationOrder_ = nextCreationOrder.fetch_add(1, std::memory_order_relaxed);
    ordered_.push_back(&c);
}

// Inserts a started component into each pass whose hook it does not skip, sorted by creation
// order. The inPasses_ bit prevents a second entry. If the running pass is at index 2 of orders 3,
// 5, 8 and order 4 joins at index 1, the cursor moves to 3 and still points at 8.
void Scene::joinPasses(Component& c) {
    if (!c.started_ || c.destroyed_) return;
    for (std::size_t p = 0; p < kPasses; ++p) {
        const std::uint8_t bit = passBit(static_cast<Pass>(p));
        if ((c.skippedHooks() & bit) || (c.inPasses_ & bit)) continue;
        std::vector<Component*>& list = passes_[p];
        const auto at = std::upper_bound(list.begin(), list.end(), c.creationOrder_,
                                         [](std::uint64_t order, const Component* x) { return order < x->creationOrder_; });
        const auto index = static_cast<std::size_t>(at - list.begin());
        list.insert(at, &c);
        c.inPasses_ |= bit;
        // Joining at or before the running pass's cursor: it would have come earlier in creation
        // order, when it was off; the pass goes on with the component it was at.
        if (cursor_[p] != kNoCursor && index <= cursor_[p]) ++cursor_[p];
    }
}

// Drops components that are destroyed, disabled or skip this hook. Clearing the bit as well is
// what lets a re-enabled component join again.
void Scene::prunePass(Pass pass) {
    const auto p = static_cast<std::size_t>(pass);
    const std::uint8_t bit = passBit(pass);
    prune_[p] = false;
    std::erase_if(passes_[p], [bit](Component* c) {
        if (!c->destroyed_ && c->enableCalled_ && !(c->skippedHooks() & bit)) return false;
        c->inPasses_ &= static_cast<std::uint8_t>(~bit);
        return true;
    });
}

void Scene::awaitStart(Component& c) {
    if (c.awaitingStart_ || c.started_) return;
    c.awaitingStart_ = true;
    starting_.push_back(&c);
}

void Scene::startPending() {
    if (starting_.empty()) return;
    // Hooks below may queue further components, so the list is taken out first; those wait for the
    // next call. The flags are cleared at once so that a component passed over here can queue
    // again when it is switched back on.
    std::vector<Component*> batch = std::move(starting_);
    starting_.clear();
    for (Component* c : batch) c->awaitingStart_ = false;
    std::erase_if(batch, [](const Component* c) { return c->started_ || !c->created_ || !c->isActiveAndEnabled(); });
    std::sort(batch.begin(), batch.end(),
              [](const Component* a, const Component* b) { return a->creationOrder_ < b->creationOrder_; });
    for (Component* c : batch) {
        // An earlier first-frame call may have switched this one off.
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        // joinPasses ignores components that have not started, so the flag comes first. Joining
        // now also gives the component its per-frame call in the same frame, since that pass runs
        // right after this.
        c->started_ = true;
        joinPasses(*c);
        c->onFirstFrame();
    }
}

// The raw pointers must leave the lists before the graveyard is cleared, because clearing it may
// free the components.
void Scene::releaseDestroyed() {
    if (graveyard_.empty()) return;
    auto gone = [](const Component* c) { return c->destroyed_; };
    std::erase_if(ordered_, gone);
    for (std::size_t p = 0; p < kPasses; ++p) prunePass(static_cast<Pass>(p));
    std::erase_if(starting_, gone);
    graveyard_.clear();
}

void Scene::activate() {
    activationDeferred_ = false;
    // Hooks may add roots and make the vector reallocate, hence the index loop and the owning copy
    // of the current root.
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        auto r = roots_[i];
        r->propagateActive(true);
    }
}

void Scene::adopt(std::vector<std::shared_ptr<SceneObject>> kept) {
    // Kept objects were created in the previous scene: they keep their place first in the order.
    std::vector<std::pair<std::uint64_t, Component*>> found;
    std::vector<SceneObject*> stack;
    for (auto& k : kept) stack.push_back(k.get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->components_)
            if (c->created_ && !c->destroyed_) found.emplace_back(c->creationOrder_, c.get());
        for (auto& ch : o->children_) stack.push_back(ch.get());
        // The old scene's moved list goes with it: followed objects are looked at anew here.
        if (o->poseFollowers_ > 0) {
            o->listedAsMoved_ = true;
            moved_.push_back(o);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Component*> order;
    order.reserve(found.size() + ordered_.size());
    for (auto& [n, c] : found) order.push_back(c);
    order.insert(order.end(), ordered_.begin(), ordered_.end());
    ordered_ = std::move(order);
    // The old scene's pass and start lists go with it.
    for (auto& [n, c] : found) {
        // These marks describe the old scene's lists. Left set, they would make joinPasses and
        // awaitStart skip the component, and it would get no more calls.
        c->inPasses_ = 0;
        c->awaitingStart_ = false;
        if (!c->enableCalled_) continue;
        if (c->started_)
            joinPasses(*c);
        else
            awaitStart(*c);
    }
    for (auto& k : kept) {
        k->setSceneRecursive(this);
        k->parent_ = nullptr;
        k->markPoseDirty();
        // Inserting at the front undoes the reversal made by takeKeptObjects: roots A, B arrive as
        // B, A and end up as A, B.
        roots_.insert(roots_.begin(), k);
    }
}

std::vector<std::shared_ptr<SceneObject>> Scene::takeKeptObjects() {
    std::vector<std::shared_ptr<SceneObject>> kept;
    for (auto& r : roots_)
        if (r->keepOnLoad && !r->destroyed_) kept.push_back(r);
    std::erase_if(roots_, [](const auto& r) { return r->keepOnLoad && !r->destroyed_; });
    // Preserve their relative order at the front of the next scene.
    std::reverse(kept.begin(), kept.end());
    return kept;
}

void Scene::destroyNow(SceneObject& o) {
    if (o.destroyed_) return;
    std::shared_ptr<SceneObject> keep = o.shared_from_this();
    // Disable everything under it first (the hooks see the tree intact), then destroy hooks.
    if (o.activeSelf_) ++activeSelfChanges_;
    o.activeSelf_ = false;
    o.propagateActive(false);
    std::vector<SceneObject*> all;
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        all.push_back(x);
        for (auto& ch : x->children_) stack.push_back(ch.get());
    }
    for (SceneObject* x : all) {
        // A destroy hook can change the component list, so the loop goes by index and holds its
        // own reference. The destroyed mark is set before the hook, so a repeated request from
        // inside it does not run the hook twice.
        for (std::size_t i = 0; i < x->components_.size(); ++i) {
            auto c = x->components_[i];
            if (c->destroyed_) continue;
            runtime_->scheduler().stopAll(*c);
            runtime_->scheduler().cancelAll(*c);
            const bool wasCreated = c->created_;
            c->destroyed_ = true;
            x->forgetLookups();
            if (wasCreated) c->onDestroy();
        }
        x->destroyed_ = true;
    }
    if (o.parent_)
        std::erase(o.parent_->children_, keep);
    else
        std::erase(roots_, keep);
    o.parent_ = nullptr;
    // Dropping the last owner frees the tree; weak handles now read as empty. The components
    // wait in the graveyard until the frame's lists have let go of them.
    for (SceneObject* x : all) {
        for (auto& c : x->components_) bury(std::move(c));
        x->components_.clear();
        x->forgetLookups();
    }
    // Comes last because `all` holds raw pointers to descendants that these links keep alive.
    o.children_.clear();
}

void Scene::processDestroys() {
    // A destroy hook may destroy more; keep going until nothing is pending.
    for (int guard = 0; guard < 64 && (!pendingObjects_.empty() || !pendingComponents_.empty()); ++guard) {
        // Requests made by hooks land in the emptied list and are handled in a later round. After
        // 64 rounds whatever is left waits for the next call.
        auto comps = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (auto& w : comps) {
            auto c = w.lock();
            if (!c || c->destroyed_) continue;
            runtime_->scheduler().stopAll(*c);
            runtime_->scheduler().cancelAll(*c);
            c->disableNow();
            const bool wasCreated = c->created_;
            c->destroyed_ = true;
            if (SceneObject* o = c->object_) o->forgetLookups();
            if (wasCreated) c->onDestroy();
            if (SceneObject* o = c->object_) {
                std::erase(o->components_, c);
                o->forgetLookups();
            }
            bury(std::move(c));
        }
        auto objs = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (auto& w : objs)
            if (auto o = w.lock()) destroyNow(*o);
    }
    releaseDestroyed();
}

void Scene::destroyAll() {
    pendingObjects_.clear();
    pendingComponents_.clear();
    // destroyNow erases from roots_, so the loop walks a copy.
    auto roots = roots_;
    for (auto& r : roots) destroyNow(*r);
    roots_.clear();
    releaseDestroyed();
    ordered_.clear();
    for (auto& list : passes_) list.clear();
    starting_.clear();
}

} // namespace sk
