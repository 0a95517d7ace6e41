/*
 * Animates an object's scale as a function of the time elapsed since play, delay included. Play,
 * Pause, Rewind and restartTo only set up the run; step then adds the frame's time and apply
 * computes the scale afresh from the total. The first play captures the start scale, which stays
 * fixed afterwards, while each run may begin from another scale. The functions in the tween
 * namespace find or create these components on an object and drive them through the same methods.
 */
#include "platform/tween/Tween.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/registry/Registry.h"

#include <cmath>
#include <numbers>
#include <typeinfo>
#include <vector>

namespace sk {

namespace {

float eased(TweenEase ease, float p) {
    switch (ease) {
    case TweenEase::InOutSine: return 0.5f * (1.f - std::cos(std::numbers::pi_v<float> * p));
    case TweenEase::OutQuad: return 1.f - (1.f - p) * (1.f - p);
    case TweenEase::InQuad: return p * p;
    case TweenEase::Linear: break;
    }
    return p;
}

} // namespace

// --- ScaleTween ------------------------------------------------------------------------------

void ScaleTween::captureStart() {
    start_ = from_ = object().localScale();
    captured_ = true;
}

// Scales start_ rather than from_, so the end does not drift over repeated runs: a start of (1, 2,
// 1) with a relative endValue of 1.1 ends at (1.1, 2.2, 1.1).
glm::vec3 ScaleTween::endScale() const { return relative ? start_ * endValue : glm::vec3(endValue); }

void ScaleTween::Play() {
    if (!captured_) captureStart();
    // Only a completed tween starts over; a paused one keeps elapsed_ and goes on from where it
    // stopped.
    if (complete_) {
        from_ = start_;
        elapsed_ = 0.f;
        complete_ = false;
    }
    playing_ = true;
}

void ScaleTween::Pause() { playing_ = false; }

void ScaleTween::Rewind() {
    if (captured_) object().setLocalScale(start_);
    from_ = start_;
    elapsed_ = 0.f;
    playing_ = false;
    complete_ = false;
}

void ScaleTween::restartTo(float newEndValue, float newDuration) {
    if (!captured_) captureStart();
    relative = false;
    endValue = newEndValue;
    duration = newDuration;
    // Starting from the scale shown now avoids a jump when a run is interrupted. start_ is left
    // alone for Rewind.
    from_ = object().localScale();
    elapsed_ = 0.f;
    complete_ = false;
    playing_ = true;
}

void ScaleTween::apply(float t) {
    if (t < delay) return;
    const float local = t - delay;
    const glm::vec3 to = endScale();
    // Zero loops count as one; a negative count never meets the completion tests below.
    const int runs = loops == 0 ? 1 : loops;
    // Handled apart because the loop arithmetic divides by duration. An endless tween stays
    // playing here and sets the end scale at each step.
    if (duration <= 0.f) {
        object().setLocalScale((loopType == TweenLoop::Yoyo && runs > 0 && runs % 2 == 0) ? from_ : to);
        complete_ = runs > 0;
        playing_ = !complete_;
        return;
    }
    // With duration 2, delay 1 and three loops, t = 6 gives local 5, loop index 2 and half of the
    // loop done; at t = 7 the index reaches 3 and the tween completes.
    const float loopIndex = std::floor(local / duration);
    if (runs > 0 && loopIndex >= static_cast<float>(runs)) {
        // Ends exactly on the last loop's end value.
        object().setLocalScale((loopType == TweenLoop::Yoyo && runs % 2 == 0) ? from_ : to);
        complete_ = true;
        playing_ = false;
        return;
    }
    const float p = eased(ease, (local - loopIndex * duration) / duration);
    // Odd Yoyo loops run backwards with the easing applied afresh from the far end, so OutQuad
    // leaves both ends fast.
    const bool forward = loopType == TweenLoop::Restart || std::fmod(loopIndex, 2.f) == 0.f;
    object().setLocalScale(forward ? glm::mix(from_, to, p) : glm::mix(to, from_, p));
}

void ScaleTween::step(float dt) {
    if (!playing_) return;
    elapsed_ += dt;
    apply(elapsed_);
}

void ScaleTween::onEnable() {
    if (playOnEnable) Play();
}

void ScaleTween::onUpdate() { step(ignoreTimeScale ? time().unscaledDeltaTime : time().deltaTime); }

ScalePulse::ScalePulse() {
    endValue = 1.1f;
    duration = 0.75f;
    // Without a last loop the pulse does not complete, so Play resumes it instead of starting
    // over.
    loops = -1;
    loopType = TweenLoop::Yoyo;
    ease = TweenEase::InOutSine;
    relative = true;
}

// --- object-wide operations --------------------------------------------------------------------

namespace tween {

namespace {

template <class F>
void forEachTween(const SceneObject& object, F&& f) {
    // The cast also matches classes derived from ScaleTween, such as ScalePulse. Destroyed
    // components can still be in the list and are skipped.
    for (const auto& c : object.components())
        if (auto* t = dynamic_cast<ScaleTween*>(c.get()); t && !t->isDestroyed()) f(*t);
}

template <class T>
T* codeTween(SceneObject& object) {
    T* found = nullptr;
    forEachTween(object, [&](ScaleTween& t) {
        // The exact type is compared so that scaleTo does not take over a pulse, and madeByCode
        // keeps tweens added by content out of reach.
        if (!found && t.madeByCode && typeid(t) == typeid(T)) found = static_cast<T*>(&t);
    });
    return found;
}

} // namespace

ScaleTween& scaleTo(SceneObject& object, float endValue, float duration) {
    ScaleTween* t = codeTween<ScaleTween>(object);
    if (!t) {
        t = object.addComponent<ScaleTween>();
        t->madeByCode = true;
    }
    t->restartTo(endValue, duration);
    return *t;
}

ScalePulse& pulse(SceneObject& object, float factor, float halfPeriod) {
    ScalePulse* p = codeTween<ScalePulse>(object);
    if (!p) {
        p = object.addComponent<ScalePulse>();
        p->madeByCode = true;
    }
    p->endValue = factor;
    p->duration = halfPeriod;
    // Play leaves elapsed_ alone on a running pulse, so calling this repeatedly with the same
    // values does not restart the motion.
    p->Play();
    return *p;
}

void play(SceneObject& object) { forEachTween(object, [](ScaleTween& t) { t.Play(); }); }
void pause(SceneObject& object) { forEachTween(object, [](ScaleTween& t) { t.Pause(); }); }
// Rewound in reverse order of creation, so the scale that the first tween started from wins.
void rewind(SceneObject& object) {
    // If the first tween started at scale 1 and a second at 2, the second writes 2 and then the
    // first writes 1.
    std::vector<ScaleTween*> all;
    forEachTween(object, [&](ScaleTween& t) { all.push_back(&t); });
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->Rewind();
}
// Counts paused and completed tweens too, not just those playing.
int count(const SceneObject& object) {
    int n = 0;
    forEachTween(object, [&](ScaleTween&) { ++n; });
    return n;
}

} // namespace tween

// --- registration --------------------------------------------------------------------------

namespace {

template <class T>
void tweenFields(Describe<T>& d) {
    // For ScalePulse, &T::endValue is a pointer to a member of ScaleTween, so the value types are
    // spelled out and the methods are cast to T.
    d.template field<float>("endValue", &T::endValue)
        .template field<float>("duration", &T::duration)
        .template field<float>("delay", &T::delay)
        .template field<int>("loops", &T::loops)
        .template field<TweenLoop>("loopType", &T::loopType)
        .template field<TweenEase>("ease", &T::ease)
        .template field<bool>("relative", &T::relative)
        .template field<bool>("playOnEnable", &T::playOnEnable)
        .template field<bool>("ignoreTimeScale", &T::ignoreTimeScale)
        .method("Play", static_cast<void (T::*)()>(&T::Play))
        .method("Pause", static_cast<void (T::*)()>(&T::Pause))
        .method("Rewind", static_cast<void (T::*)()>(&T::Rewind));
}

} // namespace

void registerTweenTypes(Registry& registry) {
    // Both types are registered together, so checking one name covers the pair.
    if (registry.registeredAlready("ScaleTween", "tween")) return;
    registry.add<ScaleTween>("ScaleTween", [](Describe<ScaleTween>& d) { tweenFields(d); });
    registry.add<ScalePulse>("ScalePulse", [](Describe<ScalePulse>& d) { tweenFields(d); });
}

} // namespace sk
