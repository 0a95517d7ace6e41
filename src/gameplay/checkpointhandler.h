#pragma once
// A course set: the start pose of a level, its chain of checkpoint zones or parking spots and,
// for destruction levels, the template of its destructible objects. Each time the course set is
// switched on it becomes the current one, arms its first checkpoint and, for destruction
// levels, places a fresh set of destructible objects.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

#include <vector>

class checkpointhandler : public sk::Component {
public:
    static sk::Ref<checkpointhandler> instance; // the course set enabled most recently
    sk::Ref<sk::SceneObject> StartPos;
    std::vector<sk::Ref<sk::SceneObject>> checkpoints;
    sk::TemplateRef DestPrefab;
    sk::Ref<sk::SceneObject> DestPos;
    sk::Ref<sk::SceneObject> DestObj; // the destructible set made from DestPrefab

    void onEnable() override;

    static void describe(sk::Describe<checkpointhandler>& d);
};
