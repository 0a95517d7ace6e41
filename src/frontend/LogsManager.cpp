/*
 * Sets the engine's log switch when the component is created; the scene's flag or the app's flag
 * is enough to turn it on.
 */
#include "frontend/LogsManager.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"

namespace VorlanPkg {

void LogsManager::describe(sk::Describe<LogsManager>& d) { d.field("enableLogs", &LogsManager::enableLogs); }

void LogsManager::onCreate() { sk::Log::setEnabled(enableLogs || runtime().app().logFlag); }

} // namespace VorlanPkg
