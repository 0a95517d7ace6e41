#pragma once
// The base of every component. The engine calls the hooks below in this order: creation (when
// the object is first active in the hierarchy), enable, first frame (before its first per-frame
// call), per frame, late per frame, GUI pass, disable, destroy; plus the physics contacts.
// Components are called in creation order.
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sk {

class SceneObject;
class Scene;
class Runtime;
class Collider;
struct Collision;
class Gui;
class Registry;
struct Time;
struct TypeInfo;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    SceneObject* objectPtr() const { return object_; }
    Ref<SceneObject> objectRef() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    // The registered class name ("CarController"), from the registry that made this component or,
    // for one made in code, the registry of its scene's run; empty for unregistered helper classes.
    const std::string& className() const;

    // Engine services of the run this component lives in.
    Runtime& runtime() const;
    const Time& time() const;

    // Timed sequences owned by this component.
    void startSequence(Sequence sequence);
    void stopAllSequences();
    // Delayed named calls (game time). The method is looked up in the registry by name on this
    // component's class. A pending call survives deactivation of the object and is dropped when
    // the component is destroyed or cancelled by name.
    void invoke(const std::string& method, float delay);
    void invoke(const std::string& name, float delay, std::function<void()> call);
    void cancelInvoke(const std::string& name);
    void cancelInvoke();
    bool isInvoking(const std::string& name) const;

    // Lifecycle hooks. The per-frame ones a class leaves alone cost nothing: the first call to
    // the empty default takes the component off that hook's list for good.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onFirstFrame() {}
    virtual void onFixedUpdate() { unusedHooks_ |= kFixedUpdateHook; }
    virtual void onUpdate() { unusedHooks_ |= kUpdateHook; }
    virtual void onLateUpdate() { unusedHooks_ |= kLateUpdateHook; }
    virtual void onGui(Gui&) { unusedHooks_ |= kGuiHook; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}

    // The per-frame hooks, as bits.
    enum : std::uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kGuiHook = 8 };

protected:
    // For a component whose onUpdate has nothing to do until something it is told of changes:
    // restUpdate() takes it off the scene's update list after the running pass, wakeUpdate()
    // puts it back in its place in creation order (woken during a pass by a component created
    // before it, it is called in that same pass).
    void restUpdate() { restingHooks_ |= kUpdateHook; }
    void wakeUpdate();
    bool updateResting() const { return (restingHooks_ & kUpdateHook) != 0; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class Runtime;
    friend class Registry;
    void create();      // runs onCreate once
    void enableNow();   // onEnable if not yet enabled
    void disableNow();  // onDisable if enabled

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr; // set by the registry that made it
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool destroyed_ = false;
    bool awaitingStart_ = false;   // on its scene's list of components to start
    std::uint8_t unusedHooks_ = 0; // per-frame hooks left to the empty default
    std::uint8_t restingHooks_ = 0; // per-frame hooks resting until woken
    std::uint8_t skippedHooks() const { return unusedHooks_ | restingHooks_; }
    std::uint8_t inPasses_ = 0;    // the scene's pass lists it is on
    std::uint64_t creationOrder_ = 0;
};

} // namespace sk
