/*
 * Makes a course set the current one when it is enabled: it records itself in the shared
 * reference, switches on the first element of its chain and, given a template, creates
 * destructible objects at the pose of another scene object.
 */
#include "gameplay/checkpointhandler.h"

#include "platform/core/Log.h"
#include "platform/registry/Registry.h"

sk::Ref<checkpointhandler> checkpointhandler::instance;

void checkpointhandler::onEnable() {
    instance = sk::refTo(this);
    if (!checkpoints.empty())
        if (sk::SceneObject* first = checkpoints.front().get()) first->setActive(true);
    // Course sets without a template end here; their start needs neither a pose object nor a
    // scene.
    if (!DestPrefab) return;
    sk::SceneObject* pose = DestPos.get();
    sk::Scene* scene = object().scene();
    if (!pose || !scene) {
        sk::Log::write("checkpointhandler '" + object().name + "': no DestPos for the destructible set");
        return;
    }
    sk::SceneObject* copy = scene->instantiate(*DestPrefab, pose->position(), pose->rotation(), &object());
    // A failed instantiation empties the reference, so DestObj does not go on naming the set of an
    // earlier activation.
    DestObj = copy ? sk::refTo(copy) : sk::Ref<sk::SceneObject>();
}

void checkpointhandler::describe(sk::Describe<checkpointhandler>& d) {
    d.field("StartPos", &checkpointhandler::StartPos)
        .field("checkpoints", &checkpointhandler::checkpoints)
        .field("DestPrefab", &checkpointhandler::DestPrefab)
        .field("DestPos", &checkpointhandler::DestPos)
        .field("DestObj", &checkpointhandler::DestObj)
        .staticField("instance", &checkpointhandler::instance);
}
