#pragma once
// Relays the animation events of the free-cash popup: one starts the popup's video, one closes
// the popup.
#include "ads/WatchVideo.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

class WatchAnimationEvent : public sk::Component {
public:
    sk::Ref<::WatchVideo> _watchVideo;

    void disablepopup();
    void WatchVideo();

    static void describe(sk::Describe<WatchAnimationEvent>& d);
};
