/*
 * Breaks a scene object when the car touches it, whether the contact arrives as a trigger or as a
 * solid collision. Both callbacks filter on the Player tag and end in the same routine. That
 * routine sets a flag nothing here clears, turns off the colliders, swaps the intact look for the
 * effect and reports to the game manager. Hiding the whole object comes last, through a delayed
 * call.
 */
#include "play/destructionobject.h"

#include "gameplay/GameManager.h"
#include "base/OptionalServices.h"
#include "platform/physics/Collider.h"
#include "platform/registry/Registry.h"

#include <vector>

sk::Ref<destructionobject> destructionobject::instance;

void destructionobject::describe(sk::Describe<destructionobject>& d) {
    d.field("disableobject", &destructionobject::disableobject)
        .field("particle", &destructionobject::particle)
        .field("points", &destructionobject::points)
        .field("pointbox", &destructionobject::pointbox)
        .method("disableparent", &destructionobject::disableparent)
        .staticField("instance", &destructionobject::instance);
}

void destructionobject::onCreate() {
    // Each object created overwrites this, so it refers to the latest one, not to the one being
    // hit.
    instance = sk::refTo(this);
    // The effect leaves the object, so that hiding the object later does not cut it short.
    if (auto* p = particle.get()) p->setParent(object().root());
}

void destructionobject::onTriggerEnter(sk::Collider& other) {
    if (other.tag() == "Player") breakApart();
}

void destructionobject::onCollisionEnter(const sk::Collision& collision) {
    if (collision.gameObject && collision.gameObject->tag == "Player") breakApart();
}

void destructionobject::breakApart() {
    // Several colliders of the car can touch in the same physics step; the object breaks once.
    if (broken_) return;
    broken_ = true;
    OptionalServices::effectSound(runtime(), "destruction");
    std::vector<sk::Collider*> colliders;
    for (const auto& c : object().components())
        if (auto* col = dynamic_cast<sk::Collider*>(c.get())) colliders.push_back(col);
    for (sk::Collider* col : colliders) col->setEnabled(false);
    if (auto* o = disableobject.get()) o->setActive(false);
    if (auto* o = particle.get()) o->setActive(true);
    if (GameManager* gm = GameManager::instance.get()) {
        if (pointbox) gm->AddDestructionPoints();
        else gm->MinusDestructionPoints();
    }
    // The call goes by name, so the string must stay equal to the one registered in describe().
    invoke("disableparent", 5.f);
}

void destructionobject::disableparent() { object().setActive(false); }
