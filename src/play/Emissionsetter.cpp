#include "play/Emissionsetter.h"

#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cmath>

sk::Ref<Emissionsetter> Emissionsetter::instance;
bool Emissionsetter::isday = false;
std::vector<sk::Ref<Emissionsetter>> Emissionsetter::resting_;

void Emissionsetter::describe(sk::Describe<Emissionsetter>& d) {
    d.staticField("instance", &Emissionsetter::instance)
        .field("mat", &Emissionsetter::mat)
        .staticField("isday", &Emissionsetter::isday)
        .field("baseColor", &Emissionsetter::baseColor)
        .field("finalColor", &Emissionsetter::finalColor)
        .field("currentEmissionFrequency", &Emissionsetter::currentEmissionFrequency)
        .field("pingFrequency", &Emissionsetter::pingFrequency)
        .method("ShiftToDayMode", &Emissionsetter::ShiftToDayMode);
}

float Emissionsetter::linearToGamma(float v) {
    v = std::clamp(v, 0.f, 1.f);
    if (v >= 1.f) return 1.f; // exactly full, not a rounding below it
    // A level of 0.5 comes out at about 0.735, so the glow rises quickly at first and flattens
    // towards full.
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.f / 2.4f) - 0.055f;
}

void Emissionsetter::onCreate() { instance = sk::refTo(this); }

// Faded all the way and written so: the material has its colour until the day flag turns.
bool Emissionsetter::settled() const {
    const float target = isday ? 0.f : 1.f;
    return currentEmissionFrequency == target && written_ && writtenFrequency_ == target && writtenMat_ == mat.get();
}

void Emissionsetter::onUpdate() {
    if (settled()) {
        // Most of the night and the day: off the update list until the flag turns.
        restUpdate();
        resting_.push_back(sk::refTo(this));
        return;
    }
    fadeStep(time().deltaTime);
}

void Emissionsetter::fadeStep(float dt) {
    if (settled()) return;
    const float change = dt * pingFrequency;
    currentEmissionFrequency += isday ? -change : change;
    currentEmissionFrequency = std::clamp(std::isfinite(currentEmissionFrequency) ? currentEmissionFrequency : 0.f, 0.f, 1.f);
    baseColor = glm::vec4(1.f);
    finalColor = baseColor * linearToGamma(currentEmissionFrequency);
    if (mat) mat->setColor("_EmissionColor", finalColor);
    written_ = true;
    writtenFrequency_ = currentEmissionFrequency;
    writtenMat_ = mat.get();
}

void Emissionsetter::ShiftToDayMode(bool isDay) { setDay(isDay); }

void Emissionsetter::setDay(bool day) {
    if (isday == day) return;
    isday = day;
    // Those created after the one turning the flag fade in this same frame's updates.
    std::vector<sk::Ref<Emissionsetter>> woken = std::move(resting_);
    resting_.clear();
    for (const auto& r : woken)
        if (Emissionsetter* e = r.get()) e->wakeUpdate();
}
