/*
 * The first scaler to be created records the screen size, applies the reduced resolution and
 * becomes `instance`; later ones destroy their own object. `SetResolutionCustom` then works from
 * the recorded size, so repeated calls do not build on one another.
 */
#include "play/ResolutionScaler.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cmath>

sk::Ref<ResolutionScaler> ResolutionScaler::instance;

void ResolutionScaler::describe(sk::Describe<ResolutionScaler>& d) {
    d.staticField("instance", &ResolutionScaler::instance)
        .field("resolutionScale", &ResolutionScaler::resolutionScale)
        .field("defaultResolutionWidth", &ResolutionScaler::defaultResolutionWidth)
        .field("defaultResolutionHeight", &ResolutionScaler::defaultResolutionHeight)
        .method("SetResolutionCustom", &ResolutionScaler::SetResolutionCustom);
}

// Clamps in double before the cast, so no value can overflow the int. 1919 at 0.75 is 1439.25 and
// gives 1439; zero, negative and non-finite products give 1.
int ResolutionScaler::scaled(float size, float scale) {
    const double v = static_cast<double>(size) * static_cast<double>(scale);
    if (!std::isfinite(v)) return 1;
    return static_cast<int>(std::clamp(std::trunc(v), 1.0, 65535.0));
}

void ResolutionScaler::onCreate() {
    if (instance) {
        // The run's resolution is set already; a second scaler would only pile up across loads.
        object().scene()->destroy(&object());
        return;
    }
    sk::Application& app = runtime().app();
    // Must be read before `setResolution` below, or the reduced size would be taken as the
    // default.
    defaultResolutionWidth = static_cast<float>(app.screenWidth);
    defaultResolutionHeight = static_cast<float>(app.screenHeight);
    instance = sk::refTo(this);
    // Written as a negated comparison so that NaN is caught along with zero and negative scales.
    if (!(resolutionScale > 0.f) || !std::isfinite(resolutionScale)) {
        sk::Log::write("ResolutionScaler: scale " + std::to_string(resolutionScale) + " is not a size; keeping the full resolution");
        resolutionScale = 1.f;
    }
    // Full screen is the only way a phone shows the game; a desktop window keeps its own choice.
    app.setResolution(scaled(defaultResolutionWidth, resolutionScale), scaled(defaultResolutionHeight, resolutionScale),
                      app.fullScreen);
    app.targetFrameRate = kTargetFrameRate;
    // Only an object without a parent is marked to survive loads.
    if (!object().parent()) object().keepOnLoad = true;
}

// Needs the defaults recorded by `onCreate`; while they are 0 the result would be 1 by 1. Whole
// steps from 1 up mean this never goes below the default size.
void ResolutionScaler::SetResolutionCustom(int scale) {
    const int s = std::clamp(scale, 1, 4);
    sk::Application& app = runtime().app();
    app.setResolution(scaled(defaultResolutionWidth, static_cast<float>(s)), scaled(defaultResolutionHeight, static_cast<float>(s)),
                      app.fullScreen);
}
