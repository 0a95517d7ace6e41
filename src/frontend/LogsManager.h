#pragma once
// The log switch of the whole run, in the start-up scene: the engine log prints only when
// enableLogs is on (or the game was started with --log, which keeps it on whatever this says).
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

namespace VorlanPkg {

class LogsManager : public sk::Component {
public:
    bool enableLogs = false;

    void onCreate() override;

    static void describe(sk::Describe<LogsManager>& d);
};

} // namespace VorlanPkg
