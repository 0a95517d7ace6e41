#pragma once
// A watch-video button: with a rewarded video ready it makes its own reward list the ad
// controller's reward and starts the video behind the loading overlay. The same video can so
// pay different rewards from different buttons.
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

class WatchVideo : public sk::Component {
public:
    sk::Ref<sk::Button> WatchVideoButton; // empty: the button on this object
    sk::CallbackList RewadFunction;

    void ShowWatchVideo();
    void disablepopup();

    void onFirstFrame() override;
    static void describe(sk::Describe<WatchVideo>& d);
};
