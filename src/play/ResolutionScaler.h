#pragma once
// Lowers the render resolution once per run: the first scaler created takes the screen's
// resolution as the default, renders at `resolutionScale` of it and sets the target frame rate
// to 60. Its object survives scene loads; a later copy (its scene loaded again) removes itself.
// On the desktop the lowered resolution is a render scale: the world draws at that size and is
// scaled up to the window, the interface stays at the window's own size.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

class ResolutionScaler : public sk::Component {
public:
    static sk::Ref<ResolutionScaler> instance;
    float resolutionScale = 0.75f;
    float defaultResolutionWidth = 0.f;
    float defaultResolutionHeight = 0.f;

    static constexpr int kTargetFrameRate = 60;

    void onCreate() override;
    // The resolution at `scale` (1 to 4, clamped) times the default one.
    void SetResolutionCustom(int scale);

    // A size times a scale, truncated to whole pixels (at least one).
    static int scaled(float size, float scale);

    static void describe(sk::Describe<ResolutionScaler>& d);
};
