/*
 * Leaves dark strips and smoke where the car's wheels slide. Two fixed pools of objects are built
 * on the first frame and reused in rings, so driving creates no new objects. Each late update
 * first ages the puffs in the air, then checks the four wheels and calls `layMark` and `puff` for
 * those that slide.
 */
#include "play/TyreEffects.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/registry/Registry.h"
#include "platform/render/Render.h"
#include "platform/vehicle/CarController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

void TyreEffects::describe(sk::Describe<TyreEffects>& d) {
    d.field("slideSlip", &TyreEffects::slideSlip)
        .field("minSpeed", &TyreEffects::minSpeed)
        .field("markLength", &TyreEffects::markLength)
        .field("markWidth", &TyreEffects::markWidth)
        .field("maxMarks", &TyreEffects::maxMarks)
        .field("puffEvery", &TyreEffects::puffEvery)
        .field("puffLife", &TyreEffects::puffLife)
        .field("maxPuffs", &TyreEffects::maxPuffs)
        .field("marksLaid", &TyreEffects::marksLaid)
        .field("puffsMade", &TyreEffects::puffsMade);
}

namespace {
const glm::vec4 kMark{0.05f, 0.05f, 0.05f, 0.55f};
const glm::vec4 kSmoke{0.86f, 0.86f, 0.88f, 0.5f};
} // namespace

void TyreEffects::onFirstFrame() {
    sk::Scene* scene = object().scene();
    if (!scene) return;
    // The root is a scene object of its own, not a child of the car, so marks and smoke stay where
    // they were laid as the car drives on.
    sk::SceneObject* root = scene->createObject(object().name + " tyre marks");
    root_ = sk::refTo(root);
    // The limits are read once here, so changing them later does not resize the pools. A negative
    // count becomes 0, and the empty pool makes `layMark` or `puff` return at once.
    const int marks = std::clamp(maxMarks, 0, 2000), puffs = std::clamp(maxPuffs, 0, 400);
    for (int i = 0; i < marks; ++i) {
        sk::SceneObject* m = scene->createObject("Mark", root);
        auto* r = m->addComponent<sk::MeshRenderer>();
        // The length is 1, so the z scale set in `layMark` is the strip's length in metres.
        r->size = {std::max(markWidth, 0.01f), 0.01f, 1.f};
        r->color = kMark;
        r->transparent = true;
        r->castShadows = false;
        m->setActive(false);
        marks_.push_back(sk::refTo(m));
    }
    for (int i = 0; i < puffs; ++i) {
        sk::SceneObject* p = scene->createObject("Smoke", root);
        auto* r = p->addComponent<sk::MeshRenderer>();
        r->mesh = sk::MeshKind::Sphere;
        r->size = glm::vec3(1.f);
        r->color = kSmoke;
        r->transparent = true;
        r->castShadows = false;
        p->setActive(false);
        puffs_.push_back({sk::refTo(p), 0.f, glm::vec3(0.f)});
    }
}

// The root is not under the car and would outlive it, so it is destroyed here together with the
// pooled objects below it.
void TyreEffects::onDestroy() {
    if (sk::SceneObject* r = root_.get())
        if (sk::Scene* s = r->scene()) s->destroy(r);
}

// Takes the next slot in the ring, so when the pool is full the oldest mark moves to the new
// place: three marks are used in the order 0, 1, 2, 0. The index advances before the null check,
// so a lost object costs one mark and does not block the ring.
void TyreEffects::layMark(int, const glm::vec3& from, const glm::vec3& to) {
    if (marks_.empty()) return;
    sk::SceneObject* m = marks_[nextMark_].get();
    nextMark_ = (nextMark_ + 1) % marks_.size();
    if (!m) return;
    const glm::vec3 d = to - from;
    // Measures along the ground only; a strip with almost no horizontal length has no usable
    // heading and is dropped.
    const float len = std::hypot(d.x, d.z);
    if (len < 1e-3f) return;
    // Flat on the ground along the strip, a hair above the road.
    m->setPose((from + to) * 0.5f + glm::vec3(0.f, 0.03f, 0.f),
               glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0.f, 1.f, 0.f)));
    // The extra 5 cm spreads over both ends, so neighbouring strips overlap slightly and a bend
    // shows no gaps.
    m->setLocalScale({1.f, 1.f, len + 0.05f});
    m->setActive(true);
    ++marksLaid;
}

// Reuses the next puff even if it is still in the air, restarting its age and place.
void TyreEffects::puff(const glm::vec3& at) {
    if (puffs_.empty()) return;
    Puff& p = puffs_[nextPuff_];
    nextPuff_ = (nextPuff_ + 1) % puffs_.size();
    p.age = 0.f;
    p.at = at;
    if (sk::SceneObject* o = p.object.get()) o->setActive(true);
    ++puffsMade;
}

void TyreEffects::onLateUpdate() {
    const float dt = time().deltaTime;
    // The puffs in the air rise, grow and fade.
    for (Puff& p : puffs_) {
        sk::SceneObject* o = p.object.get();
        if (!o || !o->activeSelf()) continue;
        p.age += dt;
        // The floor on the lifetime avoids a division by zero. Halfway through, `t` is 0.5: the
        // puff is 0.75 m above its start, its scale is 1.4 and its opacity is down from 0.5 to
        // 0.25.
        const float t = p.age / std::max(puffLife, 0.05f);
        if (t >= 1.f) {
            o->setActive(false);
            continue;
        }
        o->setPose(p.at + glm::vec3(0.f, 0.3f + 0.9f * t, 0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
        o->setLocalScale(glm::vec3(0.5f + 1.8f * t));
        if (auto* r = o->getComponent<sk::MeshRenderer>()) {
            sk::Material& mat = r->sharedMaterial();
            mat.color = {kSmoke.r, kSmoke.g, kSmoke.b, kSmoke.a * (1.f - t)};
        }
    }

    const sk::CarController* car = object().getComponent<sk::CarController>();
    // False without an enabled car, so every wheel then takes the not-sliding path below and its
    // state is reset.
    const bool moving = car && car->isActiveAndEnabled() && car->speed > minSpeed;
    for (int i = 0; i < 4; ++i) {
        const sk::WheelState& w = car ? car->wheel(i) : sk::WheelState{};
        const bool sliding = moving && w.grounded && std::abs(w.sidewaysSlip) > slideSlip;
        const std::size_t k = static_cast<std::size_t>(i);
        if (!sliding) {
            // Forgetting the strip makes the next slide start afresh, instead of drawing a line
            // from where this one ended.
            laying_[k] = false;
            // A full timer lets the next slide smoke on its first frame rather than after a wait.
            if (i >= 2) sincePuff_[k - 2] = puffEvery;
            continue;
        }
        // The first sliding frame only notes the starting point; a mark follows once the contact
        // point is `markLength` away from it.
        if (!laying_[k]) {
            laying_[k] = true;
            lastMark_[k] = w.contactPoint;
        } else if (glm::distance(lastMark_[k], w.contactPoint) >= markLength) {
            layMark(i, lastMark_[k], w.contactPoint);
            // The next strip begins where this one ended, which keeps the trail joined.
            lastMark_[k] = w.contactPoint;
        }
        // Only wheels 2 and 3 smoke, so their timers sit at index 0 and 1.
        if (i >= 2) {
            float& since = sincePuff_[k - 2];
            since += dt;
            if (since >= puffEvery) {
                since = 0.f;
                puff(w.contactPoint);
            }
        }
    }
}
