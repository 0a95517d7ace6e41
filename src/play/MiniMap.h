#pragma once
// The HUD's map: a north-up picture of the whole ground (the roads are its authored children),
// with marks that follow the world each frame: the player's car turned to its heading, a dot
// for each briefing zone that is shown, and where the guide leads: the running event's next
// objective, or while none runs the chosen or the nearest briefing zone, which `targetMark`
// then highlights (`highlightedZone` is its index in `zones`, -1 for none).
//
// The map's RectTransform spans `worldSize` metres (x across, z up) centred on `worldCentre`.
// Marks are interface objects under the map, placed by their anchored position; a mark whose
// world object is missing or switched off is hidden.
//
// While one of `coveredBy` shows (the complete, fail and pause panels), the map stands aside:
// its own Image and its children are off, so a panel pushed beside an ad never lies over it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"

#include <glm/glm.hpp>

#include <vector>

class MiniMap : public sk::Component {
public:
    glm::vec2 worldCentre{0.f};       // x, z
    glm::vec2 worldSize{2400.f, 1400.f};
    sk::Ref<sk::SceneObject> carMark;
    sk::Ref<sk::SceneObject> targetMark;
    std::vector<sk::Ref<sk::SceneObject>> zones;     // world objects...
    std::vector<sk::Ref<sk::SceneObject>> zoneMarks; // ...and their marks, pair by pair
    std::vector<sk::Ref<sk::SceneObject>> coveredBy;

    bool covered = false; // state: standing aside for one of `coveredBy`

    // State: where the guide leads, for whoever draws the map.
    sk::Ref<sk::SceneObject> guideTarget;
    bool guideIsZone = false;
    int highlightedZone = -1;

    // Where a world point shows on the map, in the map's own units from its centre.
    glm::vec2 toMap(const glm::vec3& world) const;

    void onLateUpdate() override;

    static void describe(sk::Describe<MiniMap>& d);

private:
    void standAside(bool aside);
};
