#include "play/TyreEffects.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/registry/Registry.h"
#include "platform/render/Render.h"
#include "platform/vehicle/CarController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <optional>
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
        .field("markLife", &TyreEffects::markLife)
        .field("impactSpeed", &TyreEffects::impactSpeed)
        .field("sparksPerHit", &TyreEffects::sparksPerHit)
        .field("sparkLife", &TyreEffects::sparkLife)
        .field("marksLaid", &TyreEffects::marksLaid)
        .field("puffsMade", &TyreEffects::puffsMade)
        .field("hits", &TyreEffects::hits);
}

namespace {
const glm::vec4 kMark{0.05f, 0.05f, 0.05f, 0.55f};
const glm::vec4 kSmoke{0.88f, 0.88f, 0.9f, 0.42f};
const glm::vec4 kSpark{1.f, 0.72f, 0.3f, 1.f};
constexpr int kDustPerHit = 3;

sk::MeshRenderer* sprite(sk::SceneObject* o, const glm::vec4& color) {
    auto* r = o->addComponent<sk::MeshRenderer>();
    r->mesh = sk::MeshKind::Sprite;
    r->texture = "smoke";
    r->color = color;
    r->transparent = true;
    r->castShadows = false;
    // The renderer may have made its material already (on creation): give it the same look.
    sk::Material& m = r->sharedMaterial();
    m.texture = r->texture;
    m.color = color;
    m.transparent = true;
    return r;
}
} // namespace

float TyreEffects::random() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(seed_ >> 8) / 16777216.f;
}

void TyreEffects::onFirstFrame() {
    sk::Scene* scene = object().scene();
    if (!scene) return;
    sk::SceneObject* root = scene->createObject(object().name + " tyre marks");
    root_ = sk::refTo(root);
    const int marks = std::clamp(maxMarks, 0, 2000), puffs = std::clamp(maxPuffs, 0, 400);
    for (int i = 0; i < marks; ++i) {
        sk::SceneObject* m = scene->createObject("Mark", root);
        auto* r = m->addComponent<sk::MeshRenderer>();
        r->size = {std::max(markWidth, 0.01f), 0.01f, 1.f};
        r->color = kMark;
        r->transparent = true;
        r->castShadows = false;
        m->setActive(false);
        marks_.push_back({sk::refTo(m), 0.f});
    }
    for (int i = 0; i < puffs; ++i) {
        sk::SceneObject* p = scene->createObject("Smoke", root);
        // Each puff's noise drawn from another part of the pattern, so no two look alike.
        sprite(p, kSmoke)->sharedMaterial().setTextureOffset("_MainTex", {0.37f * static_cast<float>(i), 0.21f * static_cast<float>(i)});
        p->setActive(false);
        puffs_.push_back({sk::refTo(p), 0.f, glm::vec3(0.f)});
    }
    const int sparks = std::clamp(sparksPerHit, 0, 100) * 2;
    for (int i = 0; i < sparks; ++i) {
        sk::SceneObject* p = scene->createObject("Spark", root);
        sk::MeshRenderer* r = sprite(p, kSpark);
        r->size = glm::vec3(0.16f);
        r->sharedMaterial().setColor("_EmissionColor", {1.f, 0.55f, 0.15f, 1.f});
        p->setActive(false);
        sparks_.push_back({sk::refTo(p)});
    }
}

// The root is not under the car and would outlive it, so it is destroyed here together with the
// pooled objects below it.
void TyreEffects::onDestroy() {
    if (sk::SceneObject* r = root_.get())
        if (sk::Scene* s = r->scene()) s->destroy(r);
}

void TyreEffects::layMark(int, const glm::vec3& from, const glm::vec3& to) {
    if (marks_.empty()) return;
    Mark& mark = marks_[nextMark_];
    nextMark_ = (nextMark_ + 1) % marks_.size();
    sk::SceneObject* m = mark.object.get();
    if (!m) return;
    const glm::vec3 d = to - from;
    const float len = std::hypot(d.x, d.z);
    if (len < 1e-3f) return;
    // Flat on the ground along the strip, a hair above the road.
    m->setPose((from + to) * 0.5f + glm::vec3(0.f, 0.03f, 0.f),
               glm::angleAxis(std::atan2(d.x, d.z), glm::vec3(0.f, 1.f, 0.f)));
    m->setLocalScale({1.f, 1.f, len + 0.05f});
    mark.age = 0.f;
    if (auto* r = m->getComponent<sk::MeshRenderer>()) r->sharedMaterial().color = kMark;
    const std::optional<std::uint64_t> before = switches();
    const bool wasOn = m->activeSelf();
    m->setActive(true);
    // Still knowing which marks are on: this one is among them now.
    if (before && *before == knownSwitches_) {
        knownSwitches_ = switches().value_or(~std::uint64_t{0});
        const std::size_t index = static_cast<std::size_t>(&mark - marks_.data());
        if (!wasOn) liveMarks_.insert(std::lower_bound(liveMarks_.begin(), liveMarks_.end(), index), index);
    }
    ++marksLaid;
}

void TyreEffects::puff(const glm::vec3& at, float grow) {
    if (puffs_.empty()) return;
    Puff& p = puffs_[nextPuff_];
    nextPuff_ = (nextPuff_ + 1) % puffs_.size();
    p.age = 0.f;
    p.at = at;
    p.grow = grow;
    if (sk::SceneObject* o = p.object.get()) puffsUp_ += switchOn(*o);
    ++puffsMade;
}

// Switches a pooled object on; 1 when that put one more in the air as counted here (the counts
// were right and it was off), else 0.
int TyreEffects::switchOn(sk::SceneObject& o) {
    const std::optional<std::uint64_t> before = switches();
    const bool wasOn = o.activeSelf();
    o.setActive(true);
    if (!before || *before != knownSwitches_) return 0;
    knownSwitches_ = switches().value_or(~std::uint64_t{0});
    return wasOn ? 0 : 1;
}

// The scene's count of objects switched on or off, or nothing without one.
std::optional<std::uint64_t> TyreEffects::switches() const {
    const sk::SceneObject* r = root_.get();
    const sk::Scene* s = r ? r->scene() : nullptr;
    if (!s) return std::nullopt;
    return s->activeSelfChanges();
}

// The marks on the ground and the puffs and sparks in the air are the ones switched on here and
// not yet gone out, while no other object was switched on or off since (one of ours switched
// from elsewhere would count); otherwise the pools are looked through again.
void TyreEffects::countPools() {
    const std::optional<std::uint64_t> now = switches();
    if (now && *now == knownSwitches_) return;
    liveMarks_.clear();
    for (std::size_t i = 0; i < marks_.size(); ++i)
        if (const sk::SceneObject* o = marks_[i].object.get(); o && o->activeSelf()) liveMarks_.push_back(i);
    auto up = [](const auto& pool) {
        int n = 0;
        for (const auto& p : pool)
            if (const sk::SceneObject* o = p.object.get(); o && o->activeSelf()) ++n;
        return n;
    };
    puffsUp_ = up(puffs_);
    sparksUp_ = up(sparks_);
    knownSwitches_ = now.value_or(~std::uint64_t{0});
}

// The marks fade out over the last third of their life.
void TyreEffects::ageMarks(float dt) {
    const float life = std::max(markLife, 0.1f);
    std::size_t kept = 0;
    for (std::size_t i : liveMarks_) {
        Mark& m = marks_[i];
        sk::SceneObject* o = m.object.get();
        if (!o || !o->activeSelf()) continue;
        m.age += dt;
        const float left = 1.f - m.age / life;
        if (left <= 0.f) {
            o->setActive(false);
            continue;
        }
        if (left < 1.f / 3.f) {
            if (auto* r = o->getComponent<sk::MeshRenderer>()) r->sharedMaterial().color.a = kMark.a * left * 3.f;
        }
        liveMarks_[kept++] = i;
    }
    liveMarks_.resize(kept);
}

// The puffs in the air rise, spread and thin out.
void TyreEffects::agePuffs(float dt) {
    if (puffsUp_ == 0) return;
    for (Puff& p : puffs_) {
        sk::SceneObject* o = p.object.get();
        if (!o || !o->activeSelf()) continue;
        p.age += dt;
        const float t = p.age / std::max(puffLife, 0.05f);
        if (t >= 1.f) {
            o->setActive(false);
            --puffsUp_;
            continue;
        }
        const float spread = 1.f - (1.f - t) * (1.f - t); // quick at first, then slowing
        o->setPose(p.at + glm::vec3(0.f, 0.25f + 1.1f * spread, 0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
        o->setLocalScale(glm::vec3(p.grow * (0.7f + 2.6f * spread)));
        if (auto* r = o->getComponent<sk::MeshRenderer>()) {
            sk::Material& mat = r->sharedMaterial();
            const float fade = (1.f - t) * (1.f - t);
            mat.color = {kSmoke.r, kSmoke.g, kSmoke.b, kSmoke.a * fade * std::min(1.f, p.age * 12.f + 0.3f)};
        }
    }
}

void TyreEffects::ageSparks(float dt) {
    if (sparksUp_ == 0) return;
    for (Spark& s : sparks_) {
        sk::SceneObject* o = s.object.get();
        if (!o || !o->activeSelf()) continue;
        s.age += dt;
        const float t = s.age / std::max(sparkLife, 0.05f);
        if (t >= 1.f || s.at.y < 0.f) {
            o->setActive(false);
            --sparksUp_;
            continue;
        }
        s.velocity.y -= 9.81f * dt;
        s.at += s.velocity * dt;
        o->setPose(s.at, glm::quat(1.f, 0.f, 0.f, 0.f));
        o->setLocalScale(glm::vec3(1.f - 0.7f * t));
    }
}

// A crash shows as a jump in the car body's velocity between two frames; a teleport (a reset,
// a new event) as a jump in its position or a velocity set to nothing at all, which is no hit.
void TyreEffects::watchForHits(float dt) {
    const sk::Rigidbody* body = object().getComponent<sk::Rigidbody>();
    if (!body || dt <= 0.f) return;
    const glm::vec3 pos = object().position(), velocity = body->velocity;
    const bool teleported = glm::distance(pos, lastPos_) > 3.f || velocity == glm::vec3(0.f);
    if (tracking_ && !teleported && glm::length(velocity - lastVelocity_) > impactSpeed && glm::length(lastVelocity_) > 3.f) {
        const glm::vec3 heading = glm::normalize(lastVelocity_);
        burst(pos + heading * 2.f + glm::vec3(0.f, 0.5f, 0.f), -heading);
    }
    lastVelocity_ = velocity;
    lastPos_ = pos;
    tracking_ = true;
}

void TyreEffects::burst(const glm::vec3& at, const glm::vec3& away) {
    ++hits;
    for (int k = 0; k < std::clamp(sparksPerHit, 0, 100) && !sparks_.empty(); ++k) {
        Spark& s = sparks_[nextSpark_];
        nextSpark_ = (nextSpark_ + 1) % sparks_.size();
        const glm::vec3 side = glm::vec3(random() - 0.5f, 0.f, random() - 0.5f) * 6.f;
        s.age = 0.f;
        s.at = at;
        s.velocity = away * (2.f + 3.f * random()) + side + glm::vec3(0.f, 2.f + 3.f * random(), 0.f);
        if (sk::SceneObject* o = s.object.get()) sparksUp_ += switchOn(*o);
    }
    for (int k = 0; k < kDustPerHit; ++k)
        puff(at + glm::vec3(random() - 0.5f, -0.3f, random() - 0.5f), 1.4f);
}

void TyreEffects::onLateUpdate() {
    const float dt = time().deltaTime;
    countPools();
    ageMarks(dt);
    agePuffs(dt);
    ageSparks(dt);
    knownSwitches_ = switches().value_or(~std::uint64_t{0}); // what the ageing switched off was ours
    watchForHits(dt);

    const sk::CarController* car = object().getComponent<sk::CarController>();
    const bool moving = car && car->isActiveAndEnabled() && car->speed > minSpeed;
    for (int i = 0; i < 4; ++i) {
        const sk::WheelState& w = car ? car->wheel(i) : sk::WheelState{};
        const bool sliding = moving && w.grounded && std::abs(w.sidewaysSlip) > slideSlip;
        const std::size_t k = static_cast<std::size_t>(i);
        if (!sliding) {
            laying_[k] = false;
            if (i >= 2) sincePuff_[k - 2] = puffEvery;
            continue;
        }
        if (!laying_[k]) {
            laying_[k] = true;
            lastMark_[k] = w.contactPoint;
        } else if (glm::distance(lastMark_[k], w.contactPoint) >= markLength) {
            layMark(i, lastMark_[k], w.contactPoint);
            lastMark_[k] = w.contactPoint;
        }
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
