#include "frontend/ExitPanel.h"

#include "base/OptionalServices.h"
#include "platform/core/Log.h"
#include "platform/registry/Registry.h"

void ExitPanel::describe(sk::Describe<ExitPanel>&) {}

void ExitPanel::onDisable() {
    // Leaving the exit screen takes the medium rectangle away and brings the banner back.
    if (!OptionalServices::hideBannerNative(runtime()))
        sk::Log::write("ExitPanel: no ad controller; no medium rectangle to hide");
}
