#pragma once
// The menu's screen switch: shows one kind of screen at a time and keeps a back stack of the
// screens opened so far. Back returns to the previous screen; Back at the bottom of the stack
// opens the exit confirmation.
#include "frontend/MenuScreen.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/registry/Describe.h"

#include <string>
#include <vector>

// The menu's showroom (the garage): back on the main menu it shows the saved car again. The
// garage opens the menu's screens and includes this header; the menu reaches it through this.
class Showroom {
public:
    virtual void showVehicle(int id) = 0;

protected:
    ~Showroom() = default;
};

class MenuScreensController : public sk::Component {
public:
    static sk::Ref<MenuScreensController> Instance;

    // The back stack; its last entry is the top (the screen pushed most recently).
    std::vector<sk::Ref<MenuScreen>> ScreenStack;
    sk::Ref<MenuScreen> currentScreen; // the screen pushed most recently
    sk::Ref<MenuScreen> specialScreen; // opened on entry when the sound manager asks for it
    sk::Ref<MenuScreen> defaultScreen; // opened whenever the controller is enabled

    // Shows exactly the screens of this kind, pushing each that is not on the stack yet. Silent.
    void OpenScreens(ScreenType ScreenToOpen);
    // The button form: the switch by the screen's kind, then a click.
    void OpenScreens(MenuScreen* ScreenToOpen);
    // Back.
    void CloseScreen();
    // An interstitial behind a loading overlay, when there is an ad controller.
    void PlayAD();
    // A challenge card: the next drive opens at that kind's briefing ("drift", "parking",
    // "destruction", "checkpoint"); the card's own call then loads the challenges.
    void ChooseEvent(std::string mode);

    bool onStack(const MenuScreen* screen) const;

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;

    static void describe(sk::Describe<MenuScreensController>& d);

private:
    std::vector<sk::Ref<MenuScreen>> _Screens; // every screen switched, in the order they are visited
    void openByKind(ScreenType kind) { OpenScreens(kind); }
    void openScreen(MenuScreen* screen) { OpenScreens(screen); }
};
