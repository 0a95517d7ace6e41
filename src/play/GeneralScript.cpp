/*
 * Turns four object events into delayed calls, each with its own wait, and each delayed method
 * then runs its callback list. The calls are made by name, so the strings passed to invoke must
 * match those registered in describe. Trigger events count for colliders tagged "Player" and are
 * ignored for others.
 */
#include "play/GeneralScript.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/registry/Registry.h"

void GeneralScript::describe(sk::Describe<GeneralScript>& d) {
    d.field("enableEventWait", &GeneralScript::enableEventWait)
        .field("onEnableEvents", &GeneralScript::onEnableEvents)
        .field("disableEventWait", &GeneralScript::disableEventWait)
        .field("onDisableEvents", &GeneralScript::onDisableEvents)
        .field("OnTriggerEnterEventWait", &GeneralScript::OnTriggerEnterEventWait)
        .field("OnTriggerEnterEvent", &GeneralScript::OnTriggerEnterEvent)
        .field("OnTriggerExitEventWait", &GeneralScript::OnTriggerExitEventWait)
        .field("OnTriggerExitEvent", &GeneralScript::OnTriggerExitEvent)
        .method("DelayedEnableEvent", &GeneralScript::DelayedEnableEvent)
        .method("DelayedDisableEvent", &GeneralScript::DelayedDisableEvent)
        .method("DelayedEnterEvent", &GeneralScript::DelayedEnterEvent)
        .method("DelayedExitEvent", &GeneralScript::DelayedExitEvent);
}

void GeneralScript::onEnable() { invoke("DelayedEnableEvent", enableEventWait); }
void GeneralScript::onDisable() { invoke("DelayedDisableEvent", disableEventWait); }

void GeneralScript::onTriggerEnter(sk::Collider& other) {
    if (other.tag() == "Player") invoke("DelayedEnterEvent", OnTriggerEnterEventWait);
}

void GeneralScript::onTriggerExit(sk::Collider& other) {
    // Leaving does not cancel a pending enter call here. With an enter wait of 3 and an exit wait
    // of 1, a player who leaves after 1 second has the exit call due at 2 and the enter call at 3.
    if (other.tag() == "Player") invoke("DelayedExitEvent", OnTriggerExitEventWait);
}

void GeneralScript::DelayedEnableEvent() { onEnableEvents.invoke(); }
void GeneralScript::DelayedDisableEvent() { onDisableEvents.invoke(); }
void GeneralScript::DelayedEnterEvent() { OnTriggerEnterEvent.invoke(); }
void GeneralScript::DelayedExitEvent() { OnTriggerExitEvent.invoke(); }
