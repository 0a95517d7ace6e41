/*
 * Answers the window's questions and carries out its few actions by looking up the game's live
 * objects afresh on each call. No object found is kept between calls, so a scene change leaves no
 * stale pointer here. A manager, panel or car may be absent in the current scene; the call then
 * does nothing, returns false or gives a silent default.
 */
#include "runner/GameView.h"

#include "frontend/Garage.h"
#include "frontend/MenuScreen.h"
#include "frontend/MenuScreensController.h"
#include "frontend/RewardCalendar.h"
#include "gameplay/GameManager.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"

#include <algorithm>
#include <cmath>
#include <vector>

SceneKind sceneKindOf(int buildIndex) {
    switch (buildIndex) {
    case sceneNumber(SceneIndex::StartUp): return SceneKind::StartUp;
    case sceneNumber(SceneIndex::Menu): return SceneKind::Menu;
    case sceneNumber(SceneIndex::Gameplay): return SceneKind::Gameplay;
    default: return SceneKind::Other;
    }
}

SceneKind GameView::sceneKind() const { return sceneKindOf(runtime_.scene().buildIndex); }

bool GameView::eventRunning() const {
    const GameManager* game = GameManager::instance.get();
    return game && game->event.timerIsRunning;
}

bool GameView::pauseGame() {
    GameManager* game = GameManager::instance.get();
    if (!game) return false;
    game->pause();
    return true;
}

void GameView::togglePause() {
    GameManager* game = GameManager::instance.get();
    if (!game) return;
    // The pause panel is tested first, so the game resumes if both show; with neither visible,
    // nothing happens.
    const sk::SceneObject* pausePanel = game->PausePanel.get();
    const sk::SceneObject* controls = game->Controls.get();
    if (pausePanel && pausePanel->activeInHierarchy()) game->resume();
    else if (controls && controls->activeInHierarchy()) game->pause();
}

void GameView::menuBack() {
    // Only a click that returns true ends here; a missing button or a false result falls through
    // to CloseScreen().
    if (Garage* garage = Garage::Instance.get())
        if (sk::Button* back = garage->Backgenric.get(); back && back->click()) return;
    if (MenuScreensController* menu = MenuScreensController::Instance.get()) menu->CloseScreen();
}

void GameView::refreshDailyReward() {
    if (RewardCalendar* calendar = RewardCalendar::instance.get()) calendar->Refresh();
}

bool GameView::openMenuScreen(const std::string& name) {
    MenuScreensController* menu = MenuScreensController::Instance.get();
    if (!menu) return false;
    // Screens not shown yet are not created yet either: look through the whole tree.
    MenuScreen* screen = nullptr;
    // Depth-first walk from the roots. Children are popped from the back, so among siblings that
    // match, the last one wins.
    std::vector<sk::SceneObject*> stack;
    for (const auto& r : runtime_.scene().roots()) stack.push_back(r.get());
    while (!stack.empty() && !screen) {
        sk::SceneObject* o = stack.back();
        stack.pop_back();
        if (auto* s = o->getComponent<MenuScreen>(); s && o->name == name) screen = s;
        for (const auto& ch : o->children()) stack.push_back(ch.get());
    }
    if (!screen) return false;
    menu->OpenScreens(screen);
    return true;
}

CarSound GameView::playerCar() const {
    CarSound sound;
    const sk::CarController* car = nullptr;
    runtime_.scene().forEachComponent([&](sk::Component& c) {
        // The visit runs on after a match, so this test keeps the first active player car.
        if (car || !c.isActiveAndEnabled()) return;
        if (const auto* cc = dynamic_cast<const sk::CarController*>(&c); cc && cc->isPlayerVehicle) car = cc;
    });
    if (!car || !car->engineRunning) return sound;
    sound.running = true;
    sound.speed = car->speed;
    sound.gas = std::clamp(car->gasInput, 0.f, 1.f);
    // Idle 1000, maximum 7000 and 4000 rpm give 0.5; the floor of 1 prevents division by zero when
    // both limits are equal. Without an rpm, speed stands in: 80 km/h gives 0.5.
    if (car->engineRPM > 0.f)
        sound.revs = (car->engineRPM - car->idleRPM) / std::max(1.f, car->maxRPM - car->idleRPM);
    else
        sound.revs = std::abs(car->speed) / 160.f;
    sound.revs = std::clamp(sound.revs, 0.f, 1.f);
    return sound;
}
