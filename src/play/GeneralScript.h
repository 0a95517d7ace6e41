#pragma once
// Generic delayed reactions wired in content: a callback list run a set time after the object
// is enabled, after it is disabled, after the player enters its trigger and after the player
// leaves it. Each reaction goes through a delayed call, even with a wait of 0.
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

class GeneralScript : public sk::Component {
public:
    float enableEventWait = 0.f;
    sk::CallbackList onEnableEvents;
    float disableEventWait = 0.f;
    sk::CallbackList onDisableEvents;
    float OnTriggerEnterEventWait = 0.f;
    sk::CallbackList OnTriggerEnterEvent;
    float OnTriggerExitEventWait = 0.f;
    sk::CallbackList OnTriggerExitEvent;

    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(sk::Collider& other) override;
    void onTriggerExit(sk::Collider& other) override;

    void DelayedEnableEvent();
    void DelayedDisableEvent();
    void DelayedEnterEvent();
    void DelayedExitEvent();

    static void describe(sk::Describe<GeneralScript>& d);
};
