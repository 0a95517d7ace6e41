#pragma once
// Makes sure the ad controller exists as soon as the scene that holds this is loaded.
#include "platform/core/Component.h"
#include "platform/registry/Describe.h"

class InitializeAds : public sk::Component {
public:
    void onCreate() override;
    static void describe(sk::Describe<InitializeAds>&) {}
};
