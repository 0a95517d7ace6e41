/*
 * Switches the menu between screens by activating the objects of one kind and deactivating the
 * rest, while a back stack records the order in which they were opened. Each switch ends in the
 * OpenScreens that takes a kind; the form that takes a screen adds the click. Enabling opens the
 * default screen and, on request, a special one above it, so Back from the special screen leads to
 * the default.
 */
#include "frontend/MenuScreensController.h"

#include "frontend/SoundManager.h"
#include "base/ChosenEvent.h"
#include "base/OptionalServices.h"
#include "base/SavedKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"

#include <algorithm>

sk::Ref<MenuScreensController> MenuScreensController::Instance;

namespace {
constexpr int kBannerTop = 0;
} // namespace

// Both OpenScreens overloads share one registered name; the two private wrappers give each an
// unambiguous address to register.
void MenuScreensController::describe(sk::Describe<MenuScreensController>& d) {
    d.staticField("Instance", &MenuScreensController::Instance)
        .field("_Screens", &MenuScreensController::_Screens)
        .field("ScreenStack", &MenuScreensController::ScreenStack)
        .field("currentScreen", &MenuScreensController::currentScreen)
        .field("specialScreen", &MenuScreensController::specialScreen)
        .field("defaultScreen", &MenuScreensController::defaultScreen)
        .method("OpenScreens", &MenuScreensController::openByKind)
        .method("OpenScreens", &MenuScreensController::openScreen)
        .method("CloseScreen", &MenuScreensController::CloseScreen)
        .method("PlayAD", &MenuScreensController::PlayAD)
        .method("ChooseEvent", &MenuScreensController::ChooseEvent)
        .staticField("chosenEvent", &ChosenEvent::mode);
}

void MenuScreensController::onCreate() {
    sk::Log::write("menu screen controller screen");
    Instance = sk::refTo(this);
}

void MenuScreensController::onEnable() {
    // The entry: the default screen, then the special one on top of it when it was asked for.
    const bool special = SoundManager::SpecialScreentoopen;
    if (const MenuScreen* d = defaultScreen.get()) OpenScreens(d->GetScreenName());
    if (special) {
        // The flag is static and outlives this object, so it is cleared here or the next enable
        // would open the special screen again.
        SoundManager::SpecialScreentoopen = false;
        if (const MenuScreen* s = specialScreen.get()) OpenScreens(s->GetScreenName());
    }
}

void MenuScreensController::onFirstFrame() {
    // The menu shows the standard banner at the top of the screen.
    OptionalServices::changeBannerPosition(runtime(), kBannerTop);
}

void MenuScreensController::ChooseEvent(std::string mode) { ChosenEvent::mode = std::move(mode); }

bool MenuScreensController::onStack(const MenuScreen* screen) const {
    return std::any_of(ScreenStack.begin(), ScreenStack.end(),
                       [screen](const sk::Ref<MenuScreen>& s) { return s.get() == screen; });
}

void MenuScreensController::OpenScreens(ScreenType ScreenToOpen) {
    for (const auto& ref : _Screens) {
        MenuScreen* screen = ref.get();
        if (!screen) continue;
        const bool match = screen->GetScreenName() == ScreenToOpen;
        // Screens of other kinds are hidden even when none matches; the stack then stays as it
        // was.
        screen->object().setActive(match);
        // A screen already on the stack is shown again without a second entry, and currentScreen
        // keeps its value.
        if (match && !onStack(screen)) {
            ScreenStack.push_back(ref);
            currentScreen = ref;
        }
    }
}

void MenuScreensController::OpenScreens(MenuScreen* ScreenToOpen) {
    if (!ScreenToOpen) return;
    OpenScreens(ScreenToOpen->GetScreenName());
    if (SoundManager* sound = SoundManager::Instance.get()) sound->sfxplay(sound->button_sound_clip);
}

// With [MainMenu, Garage], Back pops both, then reopening MainMenu pushes it again, leaving
// [MainMenu].
void MenuScreensController::CloseScreen() {
    if (!ScreenStack.empty()) {
        ScreenStack.pop_back(); // the screen being left
        if (!ScreenStack.empty()) {
            const sk::Ref<MenuScreen> previous = ScreenStack.back();
            // Popped before reopening, because OpenScreens updates currentScreen only for a screen
            // that is not on the stack.
            ScreenStack.pop_back();
            MenuScreen* screen = previous.get();
            if (!screen) return; // its object is gone: nothing more to show
            OpenScreens(screen);
            if (screen->GetScreenName() == ScreenType::MainMenu) {
                // Back on the main menu the showroom shows the saved car again, not the one
                // last browsed.
                if (Showroom* garage = runtime().service<Showroom>())
                    garage->showVehicle(runtime().prefs().getInt(keys::SelectedPlayer));
            }
            return;
        }
    }
    // Reached when the stack was empty or held one screen; this form opens Exit without a click.
    OpenScreens(ScreenType::Exit);
}

void MenuScreensController::PlayAD() { OptionalServices::showInterstitialWithLoading(runtime()); }
