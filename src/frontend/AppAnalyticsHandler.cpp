#include "frontend/AppAnalyticsHandler.h"

#include "platform/analytics/AppAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Registry.h"

sk::Ref<AppAnalyticsHandler> AppAnalyticsHandler::instance;

void AppAnalyticsHandler::describe(sk::Describe<AppAnalyticsHandler>& d) {
    d.field("isAppAnalyticsEnabled", &AppAnalyticsHandler::isAppAnalyticsEnabled)
        .method("_SendEvents", &AppAnalyticsHandler::_SendEvents)
        .staticField("instance", &AppAnalyticsHandler::instance);
}

void AppAnalyticsHandler::onCreate() {
    if (AppAnalyticsHandler* first = instance.get(); first && first != this && !first->isDestroyed()) {
        // One handler per run: the one that came with an earlier scene keeps serving.
        object().scene()->destroy(&object());
        return;
    }
    instance = sk::refTo(this);
    object().keepOnLoad = true;
}

void AppAnalyticsHandler::onFirstFrame() {
    if (instance.get() != this) return;
    InitAnalytics();
}

void AppAnalyticsHandler::InitAnalytics() {
    const auto reach = runtime().app().internetReachability;
    // Without a connection at launch the handler stays off for the whole run.
    if (reach != sk::NetworkReachability::ReachableViaCarrierDataNetwork &&
        reach != sk::NetworkReachability::ReachableViaLocalAreaNetwork)
        return;

    sk::AppAnalytics& service = sk::AppAnalytics::of(runtime());
    sk::Ref<AppAnalyticsHandler> self = sk::refTo(this);
    // The completion runs on the service's worker thread: it touches only the service's own
    // thread-safe switch and this handler's atomic flag.
    service.checkAndFixDependenciesAsync([self, &service](sk::DependencyStatus status) {
        if (status != sk::DependencyStatus::Available) {
            sk::Log::write(std::string("Could not resolve all app-analytics dependencies: ") +
                           sk::dependencyStatusName(status));
            return;
        }
        (void)service.defaultInstance();
        service.setAnalyticsCollectionEnabled(true);
        if (auto handler = self.lock()) handler->isAppAnalyticsEnabled.store(true);
    });
}

void AppAnalyticsHandler::_SendEvents(std::string _event) {
    if (!isAppAnalyticsEnabled.load()) return;
    sk::AppAnalytics::of(runtime()).logEvent(_event);
}
