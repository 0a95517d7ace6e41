#pragma once
// What the desktop layer needs of the game, typed: the kind of scene on show, the player's car
// for its engine sound, and the few game actions the window triggers (pause and resume on
// focus and Escape, the menu's Back, the daily reward's re-check, a menu screen opened by name).
// Filled from the game's own classes, so the window names none of them.
#include "base/SceneIndex.h"

#include <string>

namespace sk {
class Runtime;
class Scene;
} // namespace sk

enum class SceneKind { StartUp, Menu, Gameplay, Other };

// The player's car as the engine sound hears it.
struct CarSound {
    bool running = false; // a player car is there with its engine on
    float speed = 0.f;    // km/h
    float gas = 0.f;      // 0..1
    float revs = 0.f;     // 0 idle .. 1 red line
};

class GameView {
public:
    explicit GameView(sk::Runtime& runtime) : runtime_(runtime) {}

    SceneKind sceneKind() const;

    // The gameplay scene's event clock is running (an event is on).
    bool eventRunning() const;
    // The game's own pause (its panel, sound and clock); false when there is no game to pause.
    bool pauseGame();
    // Escape while driving: pause when the driving controls show, resume when the pause panel does.
    void togglePause();
    // The menu's Back as a player presses it: the garage's back button where it shows (so it
    // also leaves the close-up view), else the screen switch's Back.
    void menuBack();
    // Back from elsewhere: the daily reward looks again whether a day has opened.
    void refreshDailyReward();
    // Opens the menu's screen object of that name ("Garage", "Setting"), as its button would;
    // false when there is no such screen or no menu.
    bool openMenuScreen(const std::string& name);

    CarSound playerCar() const;

private:
    sk::Runtime& runtime_;
};

// The kind of a scene by its build index.
SceneKind sceneKindOf(int buildIndex);
