#pragma once
// Keyframed animation of one scene object, the engine's animator: a clip of a scale track, a
// position track and a colour track, and animation events that call a method by name on the
// object's components at their keyed times. It plays while the component is enabled and its
// object active, from the clip's start each time it is enabled; disabling it puts back the
// values the object had when it started, so a pulse stopped midway leaves no swollen widget.
//
//  - scale: the object's local scale (x, y, z).
//  - position: a widget's anchored position (x, y) when the object has a RectTransform, else the
//    object's local position (x, y, z).
//  - colour: the colour of the object's Image and Text (r, g, b, a).
// Between keys the values are interpolated linearly; before the first key and after the last a
// track holds its end values; a track with no keys leaves its value alone. A looping clip
// starts again after `length` seconds; a clip that does not loop stops at its end.
//
// An event fires once each time the clip's clock passes its time (an event at 0 fires when the
// clip starts and at each loop). Its method is called on every component of the object that
// has a method of that name; an event naming no such method is logged and skipped.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace sk {

struct AnimationKey {
    float time = 0.f;
    glm::vec4 value{0.f};
    static void describe(Describe<AnimationKey>& d);
};

struct AnimationEvent {
    float time = 0.f;
    std::string functionName;
    static void describe(Describe<AnimationEvent>& d);
};

class Animator : public Component {
public:
    std::vector<AnimationKey> scaleKeys, positionKeys, colorKeys;
    std::vector<AnimationEvent> events;
    float length = 0.f; // seconds of the clip; 0: up to its last key or event
    bool loop = true;
    float speed = 1.f;
    bool ignoreTimeScale = false; // counts real time instead of game time

    // Seconds into the clip.
    float clipTime() const { return time_; }
    bool finished() const { return finished_; }
    // The clip's length as played (the `length` field, or its last key or event).
    float clipLength() const;
    // Moves the clip on by dt seconds: values applied, events passed fired (the frame's step).
    void step(float dt);

    void onEnable() override;
    void onUpdate() override;
    void onDisable() override;

private:
    void apply();
    void fireBetween(float from, float to, bool includeFrom);
    void fire(const AnimationEvent& e);

    float time_ = 0.f;
    bool finished_ = false;
    bool saved_ = false;
    glm::vec3 restScale_{1.f}, restPosition_{0.f};
    glm::vec4 restImageColor_{1.f}, restTextColor_{1.f};
};

void registerAnimationTypes(Registry& registry);

} // namespace sk
