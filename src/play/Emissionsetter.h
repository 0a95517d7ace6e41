#pragma once
// Fades the emission of one material in at night and out by day: street lamps, lit windows,
// the cars' head and tail lights. `isday` is shared by all of them; the scene's day-night cycle
// writes it on each of its updates (through ShiftToDayMode). The fade takes 1 / pingFrequency
// seconds of game time, so it stands still while the game is paused. Once a fade is complete
// the material keeps its colour and the fader does nothing until the flag turns.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/render/Render.h"

#include <glm/glm.hpp>

class Emissionsetter : public sk::Component {
public:
    static sk::Ref<Emissionsetter> instance;
    sk::MaterialRef mat;
    static bool isday;
    float currentEmissionFrequency = 0.f;
    float pingFrequency = 1.f;

    void onCreate() override;
    void onUpdate() override;
    // The fade of one frame of `dt` game seconds.
    void fadeStep(float dt);
    void ShiftToDayMode(bool isDay);

    // sRGB encoding of a linear value in 0..1.
    static float linearToGamma(float v);

    static void describe(sk::Describe<Emissionsetter>& d);

private:
    glm::vec4 baseColor{1.f};
    glm::vec4 finalColor{0.f};
    // What the last fade step wrote, so that a finished fade is not written again each frame.
    bool settled() const;
    bool written_ = false;
    float writtenFrequency_ = 0.f;
    const sk::Material* writtenMat_ = nullptr;
};
