/*
 * Fills the registry with the play components and with the services through which other code
 * reaches the scorers by interface alone. Each service is a function that looks up the scorer's
 * static instance when it is called, so registration can run before any of these objects exists.
 * The answer can be null and follows whichever object is the current instance.
 */
#include "play/PlayTypes.h"

#include "play/Player.h"
#include "platform/registry/Registry.h"
#include "play/AutoDisable.h"
#include "play/CameraMove.h"
#include "play/CarRecovery.h"
#include "play/CashCheckpoint.h"
#include "play/ConfirmKey.h"
#include "play/CustomRpm.h"
#include "play/CutSceneStuntMode.h"
#include "play/DriftPointController.h"
#include "play/Emissionsetter.h"
#include "play/GeneralScript.h"
#include "play/JumpPointHandler.h"
#include "play/MiniMap.h"
#include "play/MoveTexture.h"
#include "play/ObjectOff.h"
#include "play/OrbitViewSwitch.h"
#include "play/ResolutionScaler.h"
#include "play/RotateCamers.h"
#include "play/Scalaeable.h"
#include "play/TargetMarker.h"
#include "play/TyreEffects.h"
#include "play/ScrollMainOffset.h"
#include "play/UIHandler.h"
#include "play/destructionobject.h"
#include "play/lookat.h"

void registerPlayTypes(sk::Registry& registry) {
    registry.add<DriftPointController>("DriftPointController");
    // DriftScore here and DriftReadout below are two faces of the same DriftPointController, so a
    // total reset through one shows at once in the other.
    registry.provideService<DriftScore>(
        [](sk::Runtime&) -> DriftScore* { return DriftPointController::Instance.get(); });
    registry.provideService<DestructionScore>(
        [](sk::Runtime&) -> DestructionScore* { return destructionobject::instance.get(); });
    registry.provideService<DriftReadout>(
        [](sk::Runtime&) -> DriftReadout* { return DriftPointController::Instance.get(); });
    // Gives null until the handler's first frame, because JumpPointHandler sets its Instance
    // there.
    registry.provideService<JumpReadout>(
        [](sk::Runtime&) -> JumpReadout* { return JumpPointHandler::Instance.get(); });
    // The strings are the names content refers to, so they must stay as they are, odd spellings
    // included, even if a class is renamed.
    registry.add<Player>("Player");
    registry.add<JumpPointHandler>("JumpPointHandler");
    registry.add<UIHandler>("UIHandler");
    registry.add<CashCheckpoint>("CashCheckpoint");
    registry.add<CarRecovery>("CarRecovery");
    registry.add<MiniMap>("MiniMap");
    registry.add<TargetMarker>("TargetMarker");
    registry.add<TyreEffects>("TyreEffects");
    registry.add<destructionobject>("destructionobject");
    registry.add<ObjectOff>("ObjectOff");
    registry.add<GeneralScript>("GeneralScript");
    registry.add<AutoDisable>("AutoDisable");
    registry.add<ConfirmKey>("ConfirmKey");
    registry.add<lookat>("lookat");
    registry.add<CameraMove>("CameraMove");
    registry.add<CutSceneStuntMode>("CutSceneStuntMode");
    registry.add<RotateCamers>("RotateCamers");
    registry.add<OrbitViewSwitch>("OrbitViewSwitch");
    registry.add<Emissionsetter>("Emissionsetter");
    registry.add<MoveTexture>("MoveTexture");
    registry.add<ScrollMainOffset>("ScrollMainOffset");
    registry.add<Scalaeable>("Scalaeable");
    registry.add<CustomRpm>("CustomRpm");
    registry.add<ResolutionScaler>("ResolutionScaler");
}
