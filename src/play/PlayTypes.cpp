#include "play/PlayTypes.h"

#include "platform/registry/Registry.h"
#include "play/AutoDisable.h"
#include "play/CashCheckpoint.h"
#include "play/DriftPointController.h"
#include "play/GeneralScript.h"
#include "play/JumpPointHandler.h"
#include "play/ObjectOff.h"
#include "play/UIHandler.h"
#include "play/destructionobject.h"
#include "play/lookat.h"

void registerPlayTypes(sk::Registry& registry) {
    registry.add<DriftPointController>("DriftPointController");
    registry.add<JumpPointHandler>("JumpPointHandler");
    registry.add<UIHandler>("UIHandler");
    registry.add<CashCheckpoint>("CashCheckpoint");
    registry.add<destructionobject>("destructionobject");
    registry.add<ObjectOff>("ObjectOff");
    registry.add<GeneralScript>("GeneralScript");
    registry.add<AutoDisable>("AutoDisable");
    registry.add<lookat>("lookat");
}
