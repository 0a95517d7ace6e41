#pragma once
// Fades the emission of one material in at night and out by day: street lamps, lit windows,
// the cars' head and tail lights. `isday` is shared by all of them; the scene's day-night cycle
// writes it on each of its updates (through ShiftToDayMode; code sets it with setDay). The fade
// takes 1 / pingFrequency seconds of game time, so it stands still while the game is paused.
// Once a fade is complete the material keeps its colour and the fader rests from the frame's
// updates (the scene's many lamps cost nothing) until the flag turns.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/render/Render.h"

#include <glm/glm.hpp>

#include <vector>

class Emissionsetter : public sk::Component {
public:
    static sk::Ref<Emissionsetter> instance;
    sk::MaterialRef mat;
    float currentEmissionFrequency = 0.f;
    float pingFrequency = 1.f;

    void onCreate() override;
    void onUpdate() override;
    // The fade of one frame of `dt` game seconds.
    void fadeStep(float dt);
    void ShiftToDayMode(bool isDay);
    // The day flag shared by all faders; turning it wakes those at rest.
    static bool isDay() { return isday; }
    static void setDay(bool day);

    // sRGB encoding of a linear value in 0..1.
    static float linearToGamma(float v);

    static void describe(sk::Describe<Emissionsetter>& d);

private:
    static bool isday;
    // The faders at rest (their fade complete) until the day flag turns.
    static std::vector<sk::Ref<Emissionsetter>> resting_;
    glm::vec4 baseColor{1.f};
    glm::vec4 finalColor{0.f};
    // What the last fade step wrote, so that a finished fade is not written again each frame.
    bool settled() const;
    bool written_ = false;
    float writtenFrequency_ = 0.f;
    const sk::Material* writtenMat_ = nullptr;
};
