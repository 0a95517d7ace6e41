#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <utility>
#include <vector>

// Contacts of a physics step, handed to the components as trigger and collision callbacks.

namespace sk {

using phys::BodyRec;
using phys::ColliderRec;

namespace {

using Contact = PhysicsWorld::Impl::Contact;
using ContactKey = std::pair<std::uint64_t, std::uint64_t>;

// A manifold point counts as touching within this distance (metres); triggers need overlap.
constexpr float kTouchDistance = 0.01f;

// The objects whose components hear about a collider's contacts: its own, and its body's when
// the collider sits on a child.
void receiversOf(const ColliderRec& c, std::vector<SceneObject*>& out) {
    out.clear();
    out.push_back(&c.col->object());
    if (c.owner && &c.owner->rb->object() != &c.col->object()) out.push_back(&c.owner->rb->object());
}

// The collider a manifold point's side stands for: the object's own, or the body's part the
// point's index names (the first part when the index is out of range).
ColliderRec* colliderAt(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == phys::kColliderOwner) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != phys::kBodyOwner) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->parts.empty()) return nullptr;
    const auto n = static_cast<int>(b->parts.size());
    return b->parts[static_cast<std::size_t>(index >= 0 && index < n ? index : 0)];
}

// At rest since before the delivery numbered `delivery`: a static collider not placed for it,
// or a body that had rested already and is still asleep.
bool restingFor(const btCollisionObject* o, std::uint64_t delivery) {
    if (o->getUserIndex() == phys::kColliderOwner) return static_cast<const ColliderRec*>(o->getUserPointer())->placedFor != delivery;
    if (o->getUserIndex() != phys::kBodyOwner) return false;
    return static_cast<const BodyRec*>(o->getUserPointer())->restedBefore && !o->isActive();
}

bool byKey(const Contact& a, const Contact& b) { return a.key < b.key; }

bool hasPair(const std::vector<Contact>& v, const ContactKey& key) {
    return std::binary_search(v.begin(), v.end(), Contact{key, {}}, byKey);
}

// The touching pairs in Bullet's manifolds, into `now` sorted by pair with the first point
// found for each kept. With `carry`, manifolds between two objects at rest are skipped: their
// pairs come from the last step instead.
void gatherTouching(PhysicsWorld::Impl& m, bool carry, std::uint64_t delivery, std::vector<Contact>& now) {
    const int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* mf = m.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = mf->getBody0();
        const btCollisionObject* b = mf->getBody1();
        if (carry && restingFor(a, delivery) && restingFor(b, delivery)) continue;
        const bool trigger = (a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        for (int k = 0; k < mf->getNumContacts(); ++k) {
            const btManifoldPoint& pt = mf->getContactPoint(k);
            if (pt.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
            ColliderRec* ca = colliderAt(a, pt.m_index0);
            ColliderRec* cb = colliderAt(b, pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            // Solid contacts count only when something moves by physics (not kinematic on static).
            if (!trigger && !(ca->owner && !ca->owner->kinematic) && !(cb->owner && !cb->owner->kinematic)) continue;
            const bool swap = ca->id > cb->id;
            const auto key = swap ? std::make_pair(cb->id, ca->id) : std::make_pair(ca->id, cb->id);
            if (!now.empty() && now.back().key == key) continue; // another point of the same pair
            PhysicsWorld::Impl::Pair info;
            info.trigger = trigger;
            info.point = bt::v((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Normal on B points towards A; store it as pointing towards the first (smaller id).
            info.normalOnB = bt::v(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            now.push_back({key, info, static_cast<std::uint32_t>(now.size()), a, b});
        }
    }
    std::sort(now.begin(), now.end(), [](const Contact& a, const Contact& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    now.erase(std::unique(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.key == b.key; }), now.end());
}

// The pairs of two objects still at rest, carried over from the last step into `carried` (sorted
// by pair): those it found whose objects have come to rest, and those it carried already. While
// nothing that rested has stirred since (`still`: no body woke, no static collider moved), the
// latter all stay and are taken over whole; `restingBefore` is then left empty.
void carryResting(std::uint64_t delivery, bool still, const std::vector<Contact>& foundBefore,
                  std::vector<Contact>& restingBefore, std::vector<Contact>& carried) {
    carried.clear();
    if (still) {
        carried.swap(restingBefore);
    } else {
        for (const Contact& c : restingBefore)
            if (restingFor(c.a, delivery) && restingFor(c.b, delivery)) carried.push_back(c);
    }
    const std::size_t kept = carried.size();
    for (const Contact& c : foundBefore)
        if (restingFor(c.a, delivery) && restingFor(c.b, delivery)) carried.push_back(c);
    if (carried.size() > kept)
        std::inplace_merge(carried.begin(), carried.begin() + static_cast<std::ptrdiff_t>(kept), carried.end(), byKey);
}

// Hands the changes between two steps' pairs to the components of both colliders' objects.
class ContactDelivery {
public:
    explicit ContactDelivery(PhysicsWorld::Impl& m) : m_(m) {}

    // Trigger pairs of the last step (`a` and `b`, each sorted, taken in the order of pairs) no
    // longer among this step's (`found`, `carried`) whose colliders both still exist.
    void exits(const std::vector<Contact>& a, const std::vector<Contact>& b, const std::vector<Contact>& found,
               const std::vector<Contact>& carried) {
        std::size_t i = 0, j = 0;
        while (i < a.size() || j < b.size()) {
            const Contact& e = j == b.size() || (i < a.size() && a[i].key < b[j].key) ? a[i++] : b[j++];
            const auto& key = e.key;
            if (e.info.trigger && !hasPair(found, key) && !hasPair(carried, key) && m_.colliderById.count(key.first) &&
                m_.colliderById.count(key.second)) {
                trigger(key.first, key.second, false);
                trigger(key.second, key.first, false);
            }
        }
    }

    // Pairs found this step that the last step had in neither `a` nor `b`: trigger enters and
    // collision enters. (Pairs carried over were all there.)
    void enters(const std::vector<Contact>& a, const std::vector<Contact>& b, const std::vector<Contact>& found) {
        for (const Contact& e : found) {
            const auto& key = e.key;
            const PhysicsWorld::Impl::Pair& info = e.info;
            if (hasPair(a, key) || hasPair(b, key)) continue;
            if (info.trigger) {
                trigger(key.first, key.second, true);
                trigger(key.second, key.first, true);
            } else {
                collision(key.first, key.second, info, true);
                collision(key.second, key.first, info, false);
            }
        }
    }

private:
    // Hands each active component of the objects that hear about `selfId`'s contacts to
    // `deliver`, with both colliders; stops as soon as either collider is gone (a callback may
    // destroy or disable them) and re-reads the receivers after each object.
    template <typename F>
    void forEachReceiver(std::uint64_t selfId, std::uint64_t otherId, const F& deliver) {
        for (int round = 0;; ++round) {
            auto self = m_.colliderById.find(selfId);
            if (self == m_.colliderById.end()) return;
            receiversOf(*self->second, receivers_);
            if (round >= static_cast<int>(receivers_.size())) return;
            SceneObject* o = receivers_[static_cast<std::size_t>(round)];
            const auto comps = o->components();
            for (const auto& c : comps) {
                auto other = m_.colliderById.find(otherId);
                self = m_.colliderById.find(selfId);
                if (other == m_.colliderById.end() || self == m_.colliderById.end()) return;
                if (!c->isActiveAndEnabled()) continue;
                deliver(*c, *self->second, *other->second);
            }
        }
    }

    void trigger(std::uint64_t selfId, std::uint64_t otherId, bool enter) {
        forEachReceiver(selfId, otherId, [&](Component& c, ColliderRec&, ColliderRec& x) {
            Collider& oc = *x.col;
            phys::guarded(enter ? "a trigger enter" : "a trigger exit", [&] {
                if (enter)
                    c.onTriggerEnter(oc);
                else
                    c.onTriggerExit(oc);
            });
        });
    }

    void collision(std::uint64_t selfId, std::uint64_t otherId, const PhysicsWorld::Impl::Pair& info, bool selfFirst) {
        forEachReceiver(selfId, otherId, [&](Component& c, ColliderRec& s, ColliderRec& x) {
            Collision col;
            col.collider = x.col;
            col.rigidbody = x.owner ? x.owner->rb : nullptr;
            col.gameObject = &x.col->object();
            col.point = info.point;
            col.normal = selfFirst ? info.normalOnB : -info.normalOnB;
            const glm::vec3 vs = s.owner && !s.owner->kinematic ? s.owner->preStepVel : glm::vec3(0.f);
            const glm::vec3 vx = x.owner && !x.owner->kinematic ? x.owner->preStepVel : glm::vec3(0.f);
            col.relativeVelocity = vs - vx;
            phys::guarded("a collision enter", [&] { c.onCollisionEnter(col); });
        });
    }

    PhysicsWorld::Impl& m_;
    std::vector<SceneObject*> receivers_;
};

} // namespace

// The touching pairs of this step against the last step's: trigger exits first, then trigger
// enters and collision enters, each to both colliders' objects.
void PhysicsWorld::deliverContacts() {
    Impl& m = *impl_;
    // Contacts of this step, into the spare buffers.
    std::vector<Impl::Contact> found = std::move(m.contactsSpare);
    std::vector<Impl::Contact> carried = std::move(m.restingSpare);
    found.clear();
    // Two objects at rest since before this step (bodies asleep, static colliders not moved)
    // touch as they did: Bullet left their manifold alone, so its pairs are the last step's.
    // That holds while no collider or body came, went or changed since the last delivery.
    const std::uint64_t structure = m.structure; // callbacks below may change it
    const std::uint64_t stirred = m.stirred;
    const bool carry = m.structureDelivered == structure;
    const bool still = carry && m.stirredDelivered == stirred;
    const std::uint64_t delivery = m.deliveries;
    gatherTouching(m, carry, delivery, found);

    std::vector<Impl::Contact> foundBefore = std::move(m.contacts);
    std::vector<Impl::Contact> restingBefore = std::move(m.contactsResting);
    if (carry)
        carryResting(delivery, still, foundBefore, restingBefore, carried);
    else
        carried.clear();
    // Taken over whole, the pairs carried before are all among `carried` now (with some of
    // `foundBefore`): the last step's pairs are `foundBefore` and `carried` as far as this
    // step's changes can tell, and none of them leaves.
    const std::vector<Impl::Contact>& before = still ? carried : restingBefore;
    const std::uint64_t clears = m.contactsCleared;
    ContactDelivery deliver(m);
    static const std::vector<Impl::Contact> none;
    deliver.exits(foundBefore, still ? none : restingBefore, found, carried);
    deliver.enters(foundBefore, before, found);
    // The next step compares with these, unless a scene unloaded during the callbacks.
    if (m.contactsCleared == clears) {
        m.contacts = std::move(found);
        m.contactsResting = std::move(carried);
        m.structureDelivered = structure;
        m.stirredDelivered = stirred;
    }
    ++m.deliveries;
    m.contactsSpare = std::move(foundBefore);
    m.restingSpare = std::move(restingBefore);
}

} // namespace sk
