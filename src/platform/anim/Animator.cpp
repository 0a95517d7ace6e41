/*
 * Plays a keyframed clip on one scene object by moving a clock, writing sampled track values and
 * calling methods named by events. Enabling records the object's current values, rewinds to 0,
 * then applies and fires what is keyed there. Each update feeds a time step to the clock, which
 * fires the events it passes before the new values are applied. Disabling writes the recorded
 * values back, so enable and disable work as a pair through the saved flag.
 */
#include "platform/anim/Animator.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// The track's value at t; false when the track has no keys. Keys are taken in time order
// whatever order content wrote them in.
bool sample(const std::vector<AnimationKey>& keys, float t, glm::vec4& out) {
    if (keys.empty()) return false;
    const AnimationKey* before = nullptr;
    const AnimationKey* after = nullptr;
    for (const AnimationKey& k : keys) {
        if (!std::isfinite(k.time)) continue;
        // With two keys at one time, the later listed wins here and the earlier listed wins as the
        // next key, so the value jumps at that time.
        if (k.time <= t && (!before || k.time >= before->time)) before = &k;
        if (k.time > t && (!after || k.time < after->time)) after = &k;
    }
    // Reached when no key has a finite time; out stays untouched.
    if (!before && !after) return false;
    // When both keys exist, before->time <= t < after->time, so the divisor is above zero. Keys at
    // 1 and 3 with t = 1.5 give a weight of 0.5 / 2 = 0.25.
    if (!before) out = after->value;
    else if (!after) out = before->value;
    else out = glm::mix(before->value, after->value, (t - before->time) / (after->time - before->time));
    return true;
}

} // namespace

void AnimationKey::describe(Describe<AnimationKey>& d) { d.field("time", &AnimationKey::time).field("value", &AnimationKey::value); }

void AnimationEvent::describe(Describe<AnimationEvent>& d) {
    d.field("time", &AnimationEvent::time).field("functionName", &AnimationEvent::functionName);
}

float Animator::clipLength() const {
    // A set length wins even when keys or events lie beyond it; events past it never fire.
    if (std::isfinite(length) && length > 0.f) return length;
    float last = 0.f;
    for (const auto* track : {&scaleKeys, &positionKeys, &colorKeys})
        for (const AnimationKey& k : *track)
            if (std::isfinite(k.time)) last = std::max(last, k.time);
    for (const AnimationEvent& e : events)
        if (std::isfinite(e.time)) last = std::max(last, e.time);
    return last;
}

void Animator::onEnable() {
    SceneObject& o = object();
    restScale_ = o.localScale();
    // The anchored position has two components, so z is stored as 0 and dropped again on restore.
    if (const auto* rt = o.getComponent<RectTransform>()) restPosition_ = glm::vec3(rt->anchoredPosition, 0.f);
    else restPosition_ = o.localPosition();
    if (const auto* image = o.getComponent<Image>()) restImageColor_ = image->color;
    if (const auto* text = o.getComponent<Text>()) restTextColor_ = text->color;
    saved_ = true;
    time_ = 0.f;
    finished_ = false;
    apply();
    fireBetween(0.f, 0.f, true);
}

void Animator::onDisable() {
    if (!saved_) return;
    saved_ = false;
    SceneObject& o = object();
    // Only tracks with keys are restored, so changes made elsewhere to a value the clip doesn't
    // drive survive.
    if (!scaleKeys.empty()) o.setLocalScale(restScale_);
    if (!positionKeys.empty()) {
        if (auto* rt = o.getComponent<RectTransform>()) rt->anchoredPosition = glm::vec2(restPosition_);
        else o.setLocalPosition(restPosition_);
    }
    if (!colorKeys.empty()) {
        if (auto* image = o.getComponent<Image>()) image->color = restImageColor_;
        if (auto* text = o.getComponent<Text>()) text->color = restTextColor_;
    }
}

void Animator::onUpdate() { step(ignoreTimeScale ? time().unscaledDeltaTime : time().deltaTime); }

void Animator::step(float dt) {
    if (finished_ || !isActiveAndEnabled()) return;
    // A negative or non-finite speed counts as 0: the clip holds still and never runs backwards.
    const float s = std::isfinite(speed) ? std::max(0.f, speed) : 0.f;
    float advance = std::isfinite(dt) ? std::max(0.f, dt) * s : 0.f;
    if (advance <= 0.f) return;
    const float len = clipLength();
    if (len <= 0.f) {
        // A clip of one instant: its values are on and its events have fired.
        finished_ = !loop;
        return;
    }
    // A long frame may pass several loops: each passes every event once.
    while (advance > 0.f && !finished_ && isActiveAndEnabled()) {
        // With len 1, time_ 0.9 and advance 0.3, to is 1.2: events in (0.9, 1] fire, 0.2 is left
        // over, and a looping clip then plays (0, 0.2].
        const float to = time_ + advance;
        if (to < len) {
            fireBetween(time_, to, false);
            time_ = to;
            advance = 0.f;
        } else {
            fireBetween(time_, len, false);
            advance = to - len;
            if (loop) {
                time_ = 0.f;
                apply();
                // The start is included because the next pass excludes its lower bound and would
                // miss events at 0.
                fireBetween(0.f, 0.f, true);
                // An event's method may stop the clip; so may a loop with nothing left to do.
                if (advance > len * 1000.f) advance = std::fmod(advance, len);
            } else {
                // Stopping exactly at the end makes the last apply hold the end values.
                time_ = len;
                finished_ = true;
            }
        }
    }
    // An event's method may have disabled the component; applying then would overwrite the values
    // onDisable put back.
    if (isActiveAndEnabled()) apply();
}

void Animator::apply() {
    SceneObject& o = object();
    glm::vec4 v;
    if (sample(scaleKeys, time_, v)) o.setLocalScale(glm::vec3(v));
    if (sample(positionKeys, time_, v)) {
        if (auto* rt = o.getComponent<RectTransform>()) rt->anchoredPosition = glm::vec2(v);
        else o.setLocalPosition(glm::vec3(v));
    }
    if (sample(colorKeys, time_, v)) {
        if (auto* image = o.getComponent<Image>()) image->color = v;
        if (auto* text = o.getComponent<Text>()) text->color = v;
    }
}

// Events in (from, to], or [from, to] with includeFrom, in time order.
void Animator::fireBetween(float from, float to, bool includeFrom) {
    std::vector<const AnimationEvent*> due;
    for (const AnimationEvent& e : events)
        if (std::isfinite(e.time) && (includeFrom ? e.time >= from : e.time > from) && e.time <= to) due.push_back(&e);
    // The stable sort keeps events of equal time in their listed order.
    std::stable_sort(due.begin(), due.end(), [](const auto* a, const auto* b) { return a->time < b->time; });
    // Copies: a method may change this component's events or destroy the object.
    std::vector<AnimationEvent> copies;
    for (const auto* e : due) copies.push_back(*e);
    for (const AnimationEvent& e : copies) {
        // Checked before each event, so one that disables the component cancels those still due.
        if (!isActiveAndEnabled()) return;
        fire(e);
    }
}

void Animator::fire(const AnimationEvent& e) {
    const Registry& registry = runtime().registry();
    bool reached = false;
    // Targets are gathered before any call, so a method that changes the component list can't
    // upset the iteration.
    std::vector<Component*> targets;
    for (const auto& c : object().components())
        if (c.get() != this && registry.findMethod(c->className(), e.functionName)) targets.push_back(c.get());
    for (Component* c : targets) {
        if (c->isDestroyed()) continue;
        // The call stands left of the ||, otherwise the first success would short-circuit and skip
        // the remaining components.
        reached = registry.call(*c, e.functionName) || reached;
    }
    if (!reached) Log::write("Animator on " + object().name + ": no component takes the animation event '" + e.functionName + "'");
}

void registerAnimationTypes(Registry& registry) {
    if (registry.registeredAlready("Animator", "animation")) return;
    registry.addRecord<AnimationKey>("AnimationKey");
    registry.addRecord<AnimationEvent>("AnimationEvent");
    registry.add<Animator>("Animator", [](Describe<Animator>& d) {
        d.field("scaleKeys", &Animator::scaleKeys)
            .field("positionKeys", &Animator::positionKeys)
            .field("colorKeys", &Animator::colorKeys)
            .field("events", &Animator::events)
            .field("length", &Animator::length)
            .field("loop", &Animator::loop)
            .field("speed", &Animator::speed)
            .field("ignoreTimeScale", &Animator::ignoreTimeScale);
    });
}

} // namespace sk
