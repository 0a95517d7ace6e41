#include "frontend/ExitPanel.h"

#include "gameplay/OptionalServices.h"
#include "platform/core/Log.h"

void ExitPanel::describe(sk::Describe<ExitPanel>&) {}

void ExitPanel::onDisable() {
    if (!OptionalServices::hideBannerNative())
        sk::Log::write("ExitPanel: no ad controller; no medium rectangle to hide");
}
