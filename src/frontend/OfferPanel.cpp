#include "frontend/OfferPanel.h"

#include "frontend/SoundManager.h"
#include "base/OptionalServices.h"
#include "platform/core/Runtime.h"
#include "platform/registry/Registry.h"

#include <algorithm>

namespace {
constexpr std::size_t kOffers = 4;   // popups beyond the fourth are never offered
constexpr float kOfferDelay = 1.f;   // seconds of game time after the host shows
} // namespace

void OfferPanel::describe(sk::Describe<OfferPanel>& d) {
    d.field("offerPanel", &OfferPanel::offerPanel).method("Offer", &OfferPanel::Offer);
}

// A new host means a new visit to the menu: it may offer again.
void OfferPanel::onCreate() { SoundManager::showoffernow = true; }

void OfferPanel::onEnable() {
    if (SoundManager::showoffernow) invoke("Offer", kOfferDelay);
}

// Leaving the screen before the offer came takes the offer back; showing the screen again
// within the second starts the wait afresh.
void OfferPanel::onDisable() { cancelInvoke("Offer"); }

void OfferPanel::Offer() {
    if (!SoundManager::showoffernow) return;
    std::vector<sk::SceneObject*> offers;
    for (std::size_t i = 0; i < std::min(kOffers, offerPanel.size()); ++i)
        if (sk::SceneObject* o = offerPanel[i].get()) offers.push_back(o);
    if (offers.empty()) return;
    SoundManager::showoffernow = false;
    sk::SceneObject* offer = offers[static_cast<std::size_t>(runtime().random().range(0, static_cast<int>(offers.size())))];
    OptionalServices::effectSound(runtime(), "checkpoint");
    offer->setActive(true);
}
