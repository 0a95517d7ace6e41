/*
 * Showing the object schedules DisableIt and hiding it cancels the call, so a pending one cannot
 * cut short the next showing.
 */
#include "play/AutoDisable.h"

#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

void AutoDisable::describe(sk::Describe<AutoDisable>& d) {
    d.field("delay", &AutoDisable::delay).method("DisableIt", &AutoDisable::DisableIt);
}

void AutoDisable::onEnable() { invoke("DisableIt", delay); }
void AutoDisable::onDisable() { cancelInvoke("DisableIt"); }
void AutoDisable::DisableIt() { object().setActive(false); }
