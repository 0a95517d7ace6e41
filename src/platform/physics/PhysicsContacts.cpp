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

// A manifold point counts as touching within this distance (metres); triggers need overlap.
constexpr float kTouchDistance = 0.01f;

// The objects whose components hear about a collider's contacts: its own, and its body's when
// the collider sits on a child.
void receiversOf(const ColliderRec& c, std::vector<SceneObject*>& out) {
    out.clear();
    out.push_back(&c.col->object());
    if (c.owner && &c.owner->rb->object() != &c.col->object()) out.push_back(&c.owner->rb->object());
}

} // namespace

// The touching pairs of this step against the last step's: trigger exits first, then trigger
// enters and collision enters, each to both colliders' objects.
void PhysicsWorld::deliverContacts() {
    Impl& m = *impl_;
    // Contacts of this step, into the spare buffer: sorted by pair afterwards, the first point
    // found for a pair kept.
    std::vector<Impl::Contact> now = std::move(m.contactsSpare);
    now.clear();
    auto colliderAt = [](const btCollisionObject* o, int index) -> ColliderRec* {
        if (o->getUserIndex() == phys::kColliderOwner) return static_cast<ColliderRec*>(o->getUserPointer());
        if (o->getUserIndex() != phys::kBodyOwner) return nullptr;
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->parts.empty()) return nullptr;
        const auto n = static_cast<int>(b->parts.size());
        return b->parts[static_cast<std::size_t>(index >= 0 && index < n ? index : 0)];
    };
    // Two objects at rest since before this step (bodies asleep, static colliders not moved)
    // touch as they did: Bullet left their manifold alone, so its pairs are the last step's.
    // That holds while no collider or body came, went or changed since the last delivery.
    const std::uint64_t structure = m.structure; // callbacks below may change it
    const bool carry = m.structureDelivered == structure;
    const std::uint64_t delivery = m.deliveries;
    auto resting = [delivery](const btCollisionObject* o) {
        if (o->getUserIndex() == phys::kColliderOwner) return static_cast<const ColliderRec*>(o->getUserPointer())->placedFor != delivery;
        if (o->getUserIndex() != phys::kBodyOwner) return false;
        return static_cast<const BodyRec*>(o->getUserPointer())->restedBefore && !o->isActive();
    };
    const int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* mf = m.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = mf->getBody0();
        const btCollisionObject* b = mf->getBody1();
        if (carry && resting(a) && resting(b)) continue;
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
            Impl::Pair info;
            info.trigger = trigger;
            info.point = bt::v((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Normal on B points towards A; store it as pointing towards the first (smaller id).
            info.normalOnB = bt::v(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            now.push_back({key, info, static_cast<std::uint32_t>(now.size()), a, b});
        }
    }
    const auto byKey = [](const Impl::Contact& a, const Impl::Contact& b) { return a.key < b.key; };
    std::sort(now.begin(), now.end(), [](const Impl::Contact& a, const Impl::Contact& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    now.erase(std::unique(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.key == b.key; }), now.end());
    if (carry) {
        // The pairs at rest, in order already, merged in (no pair is both found and carried:
        // a pair's points all come from the manifold of the same two objects).
        std::vector<Impl::Contact>& kept = m.contactsResting;
        kept.clear();
        for (const Impl::Contact& c : m.contacts)
            if (resting(c.a) && resting(c.b)) kept.push_back(c);
        if (!kept.empty()) {
            const std::size_t found = now.size();
            now.insert(now.end(), kept.begin(), kept.end());
            std::inplace_merge(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(found), now.end(), byKey);
        }
    }
    std::vector<Impl::Contact> previous = std::move(m.contacts);
    const std::uint64_t clears = m.contactsCleared;
    auto has = [&byKey](const std::vector<Impl::Contact>& v, const std::pair<std::uint64_t, std::uint64_t>& key) {
        return std::binary_search(v.begin(), v.end(), Impl::Contact{key, {}}, byKey);
    };

    std::vector<SceneObject*> receivers;
    // Hands each active component of the objects that hear about `selfId`'s contacts to
    // `deliver`, with both colliders; stops as soon as either collider is gone (a callback may
    // destroy or disable them) and re-reads the receivers after each object.
    auto forEachReceiver = [&](std::uint64_t selfId, std::uint64_t otherId, const auto& deliver) {
        for (int round = 0;; ++round) {
            auto self = m.colliderById.find(selfId);
            if (self == m.colliderById.end()) return;
            receiversOf(*self->second, receivers);
            if (round >= static_cast<int>(receivers.size())) return;
            SceneObject* o = receivers[static_cast<std::size_t>(round)];
            const auto comps = o->components();
            for (const auto& c : comps) {
                auto other = m.colliderById.find(otherId);
                self = m.colliderById.find(selfId);
                if (other == m.colliderById.end() || self == m.colliderById.end()) return;
                if (!c->isActiveAndEnabled()) continue;
                deliver(*c, *self->second, *other->second);
            }
        }
    };
    auto deliverTrigger = [&](std::uint64_t selfId, std::uint64_t otherId, bool enter) {
        forEachReceiver(selfId, otherId, [&](Component& c, ColliderRec&, ColliderRec& x) {
            Collider& oc = *x.col;
            phys::guarded(enter ? "a trigger enter" : "a trigger exit", [&] {
                if (enter)
                    c.onTriggerEnter(oc);
                else
                    c.onTriggerExit(oc);
            });
        });
    };
    auto deliverCollision = [&](std::uint64_t selfId, std::uint64_t otherId, const Impl::Pair& info, bool selfFirst) {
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
    };

    for (const Impl::Contact& e : previous) {
        const auto& key = e.key;
        if (e.info.trigger && !has(now, key) && m.colliderById.count(key.first) && m.colliderById.count(key.second)) {
            deliverTrigger(key.first, key.second, false);
            deliverTrigger(key.second, key.first, false);
        }
    }
    for (const Impl::Contact& e : now) {
        const auto& key = e.key;
        const Impl::Pair& info = e.info;
        if (has(previous, key)) continue;
        if (info.trigger) {
            deliverTrigger(key.first, key.second, true);
            deliverTrigger(key.second, key.first, true);
        } else {
            deliverCollision(key.first, key.second, info, true);
            deliverCollision(key.second, key.first, info, false);
        }
    }
    // The next step compares with these, unless a scene unloaded during the callbacks.
    if (m.contactsCleared == clears) {
        m.contacts = std::move(now);
        m.structureDelivered = structure;
    }
    ++m.deliveries;
    m.contactsSpare = std::move(previous);
}

} // namespace sk
