#pragma once
// Tweening: scale animations of a scene object, stepped once per frame by their own component.
//
//  - ScaleTween: from the object's scale when it first plays to a uniform end scale over a
//    duration, after an optional delay; optionally several loops (restart or back and forth).
//  - ScalePulse: a ScaleTween that breathes between the start scale and `endValue` times it,
//    back and forth without end.
//
// Play, pause and rewind act on one tween or on all tweens of an object (tween::play(obj) ...).
// Rewind goes back to before the delay and puts the start scale back; the tween then waits
// for the next play. Playing a completed tween plays it again from its start. Content adds the
// components with their fields; code uses tween::scaleTo and tween::pulse.
#include "platform/core/Component.h"

#include <glm/glm.hpp>
#include <array>
#include <string_view>

namespace sk {

class Registry;
class SceneObject;

enum class TweenLoop { Restart, Yoyo };
enum class TweenEase { Linear, InOutSine, OutQuad, InQuad };
// The names content writes its values with (index = value).
constexpr std::array<std::string_view, 2> enumNames(TweenLoop) { return {"Restart", "Yoyo"}; }
// The names content writes its values with (index = value).
constexpr std::array<std::string_view, 4> enumNames(TweenEase) { return {"Linear", "InOutSine", "OutQuad", "InQuad"}; }

class ScaleTween : public Component {
public:
    float endValue = 1.f;   // uniform scale at the end; a factor of the start scale when relative
    float duration = 1.f;   // seconds per loop
    float delay = 0.f;      // seconds before the first loop
    int loops = 1;          // loops to play; -1 without end
    TweenLoop loopType = TweenLoop::Restart;
    TweenEase ease = TweenEase::Linear;
    bool relative = false;
    bool playOnEnable = false;
    bool ignoreTimeScale = false; // counts real time instead of game time

    void Play();
    void Pause();
    void Rewind();
    // Plays from the current scale towards a new absolute end; a later rewind still goes back
    // to the scale the tween first started from.
    void restartTo(float newEndValue, float newDuration);

    bool isPlaying() const { return playing_; }
    bool isComplete() const { return complete_; }
    // Advances by dt seconds (the per-frame step calls this with the frame's delta).
    void step(float dt);

    void onEnable() override;
    void onUpdate() override;

private:
    void captureStart();
    void apply(float t); // t: seconds since play, delay included
    glm::vec3 endScale() const;

    glm::vec3 start_{1.f};  // scale when the tween first played; where rewind goes back to
    glm::vec3 from_{1.f};   // where the current run starts
    bool captured_ = false;
    bool playing_ = false;
    bool complete_ = false;
    float elapsed_ = 0.f;

public:
    bool madeByCode = false; // made by tween::scaleTo / tween::pulse, reused by them
};

class ScalePulse : public ScaleTween {
public:
    ScalePulse();
};

namespace tween {
// A scale tween of `object` to `endValue` over `duration` seconds, played at once. Reuses the
// object's code-made tween, so repeated calls never pile up components.
ScaleTween& scaleTo(SceneObject& object, float endValue, float duration);
// A pulse of `object` to `factor` times its scale and back, each way taking `halfPeriod`
// seconds, without end, played at once (or resumed when the object already pulses).
ScalePulse& pulse(SceneObject& object, float factor, float halfPeriod);
// All tweens on the object itself.
void play(SceneObject& object);
void pause(SceneObject& object);
void rewind(SceneObject& object);
int count(const SceneObject& object);
} // namespace tween

// Registers "ScaleTween" and "ScalePulse" with their fields and the methods Play, Pause, Rewind.
void registerTweenTypes(Registry& registry);

} // namespace sk
