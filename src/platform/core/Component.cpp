/*
 * Moves a component through creation, enabling and disabling, and passes its timed work to the
 * run's scheduler. Flags record which hooks have run, so repeated requests do nothing and onEnable
 * and onDisable alternate. The scene is told of each change before the matching hook runs.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

namespace sk {

Ref<SceneObject> Component::objectRef() const { return refTo(object_); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Until creation, or while the object is inactive, only the wish is stored and no hook runs.
    if (!created_ || !object_ || !object_->activeInHierarchy()) return;
    if (on)
        enableNow();
    else
        disableNow();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

const std::string& Component::className() const {
    // The result is a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    if (type_) return type_->name;
    const Scene* scene = object_ ? object_->scene() : nullptr;
    return scene ? scene->runtime().registry().classNameOf(*this) : none;
}

// Needs an object that is in a scene; neither pointer is tested here.
Runtime& Component::runtime() const { return object_->scene()->runtime(); }
const Time& Component::time() const { return runtime().time(); }

void Component::create() {
    if (created_) return;
    created_ = true;
    if (object_->scene()) object_->scene()->registerCreated(*this);
    onCreate();
}

void Component::enableNow() {
    if (enableCalled_ || destroyed_) return;
    // Set before onEnable, so a hook that switches its own component off gets its onDisable.
    enableCalled_ = true;
    if (Scene* scene = object_->scene()) {
        // A component that has had its start goes straight back to the pass lists; a new one waits
        // for it first.
        if (started_)
            scene->joinPasses(*this);
        else
            scene->awaitStart(*this);
    }
    onEnable();
}

void Component::wakeUpdate() {
    // A component that is not resting stops here, so repeated wakes do not join the lists again.
    if (!(restingHooks_ & kUpdateHook)) return;
    restingHooks_ &= static_cast<std::uint8_t>(~kUpdateHook);
    // Off, it joins the lists when it is switched on again.
    if (Scene* scene = object_ ? object_->scene() : nullptr; scene && enableCalled_ && !destroyed_) scene->joinPasses(*this);
}

void Component::disableNow() {
    if (!enableCalled_) return;
    enableCalled_ = false;
    if (Scene* scene = object_->scene()) scene->leavePasses();
    onDisable();
}

void Component::startSequence(Sequence sequence) { runtime().scheduler().start(*this, std::move(sequence)); }
void Component::stopAllSequences() { runtime().scheduler().stopAll(*this); }

void Component::invoke(const std::string& method, float delay) {
    // The name is resolved now, not when the delay ends; an unknown one is logged and nothing is
    // scheduled.
    const MethodInfo* m = runtime().registry().findMethod(className(), method);
    if (!m) {
        Log::write("Trying to invoke method " + className() + "." + method + " that does not exist");
        return;
    }
    Component* self = this;
    // Filed under the method's name, which is what cancelInvoke and isInvoking look for.
    invoke(method, delay, [self, m] { m->call(self, CallArg{}); });
}

void Component::invoke(const std::string& name, float delay, std::function<void()> call) {
    runtime().scheduler().invoke(*this, name, delay, std::move(call));
}

void Component::cancelInvoke(const std::string& name) { runtime().scheduler().cancel(*this, name); }
void Component::cancelInvoke() { runtime().scheduler().cancelAll(*this); }
bool Component::isInvoking(const std::string& name) const { return runtime().scheduler().isInvoking(*this, name); }

} // namespace sk
