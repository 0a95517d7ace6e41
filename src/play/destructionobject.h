#pragma once
// A destructible object of a destruction event. The first touch of the player breaks it: the
// intact look hides, the break effect shows, destruction points are added (or removed, for a
// minus object) and the object goes away 5 seconds later.
#include "gameplay/EventScores.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

class destructionobject : public sk::Component, public DestructionScore {
public:
    float destructionPoints() const override { return points; }

    static sk::Ref<destructionobject> instance;

    sk::Ref<sk::SceneObject> disableobject; // intact look
    sk::Ref<sk::SceneObject> particle;      // break effect
    float points = 0.f;
    bool pointbox = false; // true adds points, false removes them

    void onCreate() override;
    void onTriggerEnter(sk::Collider& other) override;
    void onCollisionEnter(const sk::Collision& collision) override;
    void disableparent();

    bool broken() const { return broken_; }

    static void describe(sk::Describe<destructionobject>& d);

private:
    void breakApart();
    bool broken_ = false;
};
