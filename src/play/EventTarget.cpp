#include "play/EventTarget.h"

#include "gameplay/ModeCatalogue.h"
#include "base/SavedKeys.h"
#include "gameplay/checkpointhandler.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"

sk::SceneObject* EventTarget::next(sk::Runtime& rt) {
    if (rt.prefs().getString(keys::Mode) == ModeCatalogue::None) return nullptr;
    checkpointhandler* set = checkpointhandler::instance.get();
    if (!set || !set->isActiveAndEnabled()) return nullptr;
    for (const auto& c : set->checkpoints)
        if (sk::SceneObject* o = c.get(); o && o->activeInHierarchy()) return o;
    if (sk::SceneObject* d = set->DestObj.get(); d && d->activeInHierarchy()) return d;
    return nullptr;
}
