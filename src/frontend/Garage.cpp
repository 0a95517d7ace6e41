/*
 * Runs the car showroom: shows one car at a time, sells it for saved cash and stores the player's
 * choice for the drive. CurrentVehicle is the shared state; Preview sets it, and UpdateStats
 * redraws texts, buttons, models and thumbnails from it and the store, so whatever changes cash or
 * ownership must call UpdateStats afterwards. The thumbnail strip is scrolled in whole tiles, and
 * CamShifter swaps the two cameras. Drive only saves the car and opens the mode screen; freemode
 * starts the timed change to the gameplay scene.
 */
#include "frontend/Garage.h"

#include "frontend/CarFigures.h"

#include "base/Analytics.h"
#include "frontend/MenuScreensController.h"
#include "frontend/SoundManager.h"
#include "base/SavedKeys.h"
#include "base/SceneIndex.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/registry/Registry.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

sk::Ref<Garage> Garage::Instance;

namespace {

// How long the loading panel is up before the scene load is asked for.
constexpr float kLoadingSeconds = 0.5f;
constexpr std::size_t kDailyRewardVehicle = 6; // the seventh car: the calendar's day-7 prize
constexpr std::size_t kLockIcon = 1;           // child of a thumbnail

// Takes a pointer to a SoundManager member, so callers can name a clip without having a
// SoundManager; when there is none, no sound plays.
void click(const sk::ClipRef SoundManager::*clip) {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->sfxplay(sound->*clip);
}

} // namespace

void Vehicles::describe(sk::Describe<Vehicles>& d) {
    d.field("VehicleModel", &Vehicles::VehicleModel)
        .field("VehiclName", &Vehicles::VehiclName)
        .field("Price", &Vehicles::Price)
        .field("previwbtn", &Vehicles::previwbtn)
        .field("car", &Vehicles::car);
}

void Garage::describe(sk::Describe<Garage>& d) {
    d.staticField("Instance", &Garage::Instance)
        .field("garagecam", &Garage::garagecam)
        .field("vehicleviewCam", &Garage::vehicleviewCam)
        .field("scrollrect", &Garage::scrollrect)
        .field("prevArrow", &Garage::prevArrow)
        .field("nextArrow", &Garage::nextArrow)
        .field("_Vehicles", &Garage::_Vehicles)
        .field("Price", &Garage::Price)
        .field("Name", &Garage::Name)
        .field("TotalCoins", &Garage::TotalCoins)
        .field("Figures", &Garage::Figures)
        .field("CurrentVehicle", &Garage::CurrentVehicle)
        .field("Get", &Garage::Get)
        .field("Driveit", &Garage::Driveit)
        .field("congrats", &Garage::congrats)
        .field("loading", &Garage::loading)
        .field("Select", &Garage::Select)
        .field("Unselect", &Garage::Unselect)
        .field("garagecam_defaultRot", &Garage::garagecam_defaultRot)
        .field("Backgenric", &Garage::Backgenric)
        .field("firstclick", &Garage::firstclick)
        .method("Preview", &Garage::Preview)
        .method("next", &Garage::next)
        .method("previous", &Garage::previous)
        .method("garage", &Garage::garage)
        .method("UpdateStats", &Garage::UpdateStats)
        .method("OnClickGet", &Garage::OnClickGet)
        .method("Drive", &Garage::Drive)
        .method("CamShifter", &Garage::CamShifter)
        .method("backfromVehiclview", &Garage::backfromVehiclview)
        .method("Buttonsound", &Garage::Buttonsound)
        .method("freemode", &Garage::freemode)
        .method("OpenUrl", &Garage::OpenUrl)
        .method("AnalyticGenric", &Garage::AnalyticGenric)
        .method("Quit", &Garage::Quit)
        .method("Day7reward", &Garage::Day7reward);
}

// --- lifecycle ----------------------------------------------------------------------------------

void Garage::onCreate() { Instance = sk::refTo(this); }

// Each time the garage is enabled it goes back to the menu music and the garage camera, which also
// drops a Back listener left from the vehicle view.
void Garage::onEnable() {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->StartBGMusics(sound->MainMenuclip);
    CamShifter(false);
}

void Garage::onFirstFrame() { Preview(runtime().prefs().getInt(keys::SelectedPlayer)); }

// --- ownership and the display ------------------------------------------------------------------

bool Garage::owned(int i) const {
    if (i < 0 || i >= static_cast<int>(_Vehicles.size())) return false;
    const Vehicles& v = _Vehicles[static_cast<std::size_t>(i)];
    // A price of 0 makes a car owned without any saved key. For the others the key is built from
    // the vehicle's name, so renaming a car in content loses the purchases saved under the old
    // name.
    return v.Price == 0 || runtime().prefs().getInt(keys::owned(v.VehiclName)) == 1;
}

void Garage::Preview(int id) {
    if (id < 0 || id >= static_cast<int>(_Vehicles.size())) {
        // A saved choice from another version or a damaged store: show the first car, the one
        // the gameplay scene would spawn.
        if (!_Vehicles.empty())
            sk::Log::write("Garage: vehicle " + std::to_string(id) + " is not one of the " +
                           std::to_string(_Vehicles.size()) + "; showing vehicle 0");
        // In an empty garage 0 is out of range as well, which is why UpdateStats and OnClickGet
        // check the index again.
        id = 0;
    }
    // Set before UpdateStats, which reads it. The choice is not saved here; that waits for Drive,
    // so browsing does not change the car the player drives.
    CurrentVehicle = id;
    UpdateStats();
    click(&SoundManager::button_sound_clip);
}

void Garage::UpdateStats() {
    if (CurrentVehicle < 0 || CurrentVehicle >= static_cast<int>(_Vehicles.size())) return;
    auto& prefs = runtime().prefs();
    const Vehicles& v = _Vehicles[static_cast<std::size_t>(CurrentVehicle)];
    setText(Name, v.VehiclName);
    // The first showing of a car can be slow: its figures come from a simulated run of up to 90
    // seconds in 0.02 s steps, about 4500 frames. Later showings use the result kept under the
    // template's name. A car that could not be measured clears the text.
    if (v.car && Figures) setText(Figures, describeFigures(carFigures(runtime().sharedRegistry(), *v.car)));
    setText(TotalCoins, std::to_string(prefs.getInt(keys::Cash)));
    // Exactly one of the two buttons is shown, so Drive can be pressed only for an owned car.
    if (!owned(CurrentVehicle)) {
        setActive(Driveit, false);
        setActive(Get, true);
        setText(Price, std::to_string(v.Price));
    } else {
        setActive(Driveit, true);
        setActive(Get, false);
    }
    // Goes through all cars, not just the current one, since the previously shown model must be
    // hidden and its thumbnail unmarked.
    for (std::size_t i = 0; i < _Vehicles.size(); ++i) {
        const Vehicles& e = _Vehicles[i];
        sk::SceneObject* model = e.VehicleModel.get();
        sk::Image* thumb = e.previwbtn.get();
        if (static_cast<int>(i) == CurrentVehicle) {
            if (model) {
                // Back onto its stand, however it was moved.
                if (sk::SceneObject* stand = model->parent()) model->setPosition(stand->position());
                model->setActive(true);
            }
            if (thumb) thumb->sprite = Select;
        } else {
            if (thumb) thumb->sprite = Unselect;
            if (model) model->setActive(false);
        }
        // Locks are only removed here; no branch puts one back.
        if (owned(static_cast<int>(i)) && thumb)
            if (sk::SceneObject* lock = thumb->object().child(kLockIcon)) lock->setActive(false);
    }
}

// --- buying and choosing ------------------------------------------------------------------------

void Garage::OnClickGet() {
    if (CurrentVehicle < 0 || CurrentVehicle >= static_cast<int>(_Vehicles.size())) return;
    if (owned(CurrentVehicle)) {
        // Already the player's (the daily reward may have given it): nothing to pay.
        UpdateStats();
        return;
    }
    auto& prefs = runtime().prefs();
    const Vehicles& v = _Vehicles[static_cast<std::size_t>(CurrentVehicle)];
    const int cash = prefs.getInt(keys::Cash);
    // The price is what the player pays: cash equal to it is enough.
    if (cash >= v.Price) {
        // Equal amounts work out: 500 cash for a price of 500 leaves 0. Both writes come before
        // UpdateStats, which reads the cash and the ownership back from the store.
        prefs.setInt(keys::Cash, cash - v.Price);
        prefs.setInt(keys::owned(v.VehiclName), 1);
        UpdateStats();
        setActive(congrats, true);
    } else if (MenuScreensController* menu = MenuScreensController::Instance.get()) {
        // Too little cash leads to the shop, with nothing written.
        menu->OpenScreens(ScreenType::Shop);
    }
    // Sounds whether the car was bought or the shop opened, but not after the early returns above.
    click(&SoundManager::buy);
}

// Saves the car on show without checking that it is owned; that rule is kept by UpdateStats, which
// shows the Drive button only for owned cars.
void Garage::Drive() {
    runtime().prefs().setInt(keys::SelectedPlayer, CurrentVehicle);
    if (MenuScreensController* menu = MenuScreensController::Instance.get()) menu->OpenScreens(ScreenType::ModeSelction);
    click(&SoundManager::buy);
}

void Garage::Day7reward() {
    // The prize has index 6, so the list must hold at least seven cars.
    if (_Vehicles.size() <= kDailyRewardVehicle) {
        sk::Log::write("Garage: the day-7 reward needs a seventh vehicle; the garage has " +
                       std::to_string(_Vehicles.size()));
        return;
    }
    // Grants the car by the same key a purchase writes, without touching the cash; a car already
    // owned stays owned.
    runtime().prefs().setInt(keys::owned(_Vehicles[kDailyRewardVehicle].VehiclName), 1);
    // The display follows at once: Drive in place of Get when that car is on show, and its
    // thumbnail's lock gone whichever car is.
    UpdateStats();
}

// --- the thumbnail list and cameras -------------------------------------------------------------

Garage::Strip Garage::strip() const {
    // Works out how many whole tiles fit in the view and how many are left over. The spacing is
    // taken from the first two tiles, so the strip must be evenly spaced from left to right.
    Strip out;
    const sk::ScrollRect* list = scrollrect.get();
    const auto* view = list ? list->object().getComponent<sk::RectTransform>() : nullptr;
    std::vector<sk::RectTransform::Rect> tiles;
    for (const Vehicles& v : _Vehicles)
        if (const sk::Image* thumb = v.previwbtn.get())
            if (const auto* rt = thumb->object().getComponent<sk::RectTransform>()) tiles.push_back(rt->canvasRect());
    if (!view || tiles.empty()) return out;
    const float width = view->canvasRect().width;
    const float step = tiles.size() > 1 ? tiles[1].x - tiles[0].x : tiles[0].width;
    const float gap = std::max(0.f, step - tiles[0].width);
    const int count = static_cast<int>(tiles.size());
    // The last visible tile needs no gap after it, so one gap is added to the width. For tiles 200
    // wide, 220 apart, in a view of 640: (640 + 20 + 0.5) / 220 is just over 3, so three fit,
    // where 640 / 220 would give two. The half unit absorbs rounding in the layout. At least one
    // tile counts as visible, and all do when the step is not positive.
    out.visible = step > 0.f ? std::clamp(static_cast<int>(std::floor((width + gap + 0.5f) / step)), 1, count) : count;
    out.hidden = count - out.visible;
    return out;
}

int Garage::firstShownTile() const {
    const sk::ScrollRect* list = scrollrect.get();
    const Strip s = strip();
    // The list's position runs from 0 to 1 over the hidden tiles: with 7 hidden, 0.43 is tile 3.
    // Rounding to the nearest keeps 3/7 from reading as tile 2 through float error.
    return list && s.hidden > 0 ? static_cast<int>(std::lround(list->horizontalNormalizedPosition() * static_cast<float>(s.hidden))) : 0;
}

void Garage::scrollToTile(int first) {
    sk::ScrollRect* list = scrollrect.get();
    const Strip s = strip();
    // With nothing hidden there is nowhere to scroll, and the division below would be by zero.
    if (!list || s.hidden <= 0) return;
    // The inverse of firstShownTile: tile 3 of 7 hidden gives 3/7. The clamp lets next and
    // previous step past either end without a check of their own.
    list->setHorizontalNormalizedPosition(static_cast<float>(std::clamp(first, 0, s.hidden)) / static_cast<float>(s.hidden));
}

void Garage::next() {
    scrollToTile(firstShownTile() + 1);
    click(&SoundManager::button_sound_clip);
}

void Garage::previous() {
    scrollToTile(firstShownTile() - 1);
    click(&SoundManager::button_sound_clip);
}

void Garage::onUpdate() {
    // The arrows show only where there is more strip to see.
    const Strip s = strip();
    const int first = firstShownTile();
    // With 7 tiles hidden, first 0 shows only the next arrow, 7 only the previous one, and the
    // tiles between show both.
    if (sk::Button* b = prevArrow.get()) sk::setActive(&b->object(), first > 0);
    if (sk::Button* b = nextArrow.get()) sk::setActive(&b->object(), first < s.hidden);
}

void Garage::garage() {
    firstclick = true;
    if (sk::ScrollRect* list = scrollrect.get()) list->setHorizontalNormalizedPosition(0.f);
}

// Switches between the garage and vehicle cameras and lets the shared Back button leave the
// vehicle view only while that view is open. Without a Back button the cameras still switch.
void Garage::CamShifter(bool vehicleview) {
    setActive(garagecam, !vehicleview);
    setActive(vehicleviewCam, vehicleview);
    sk::Button* back = Backgenric.get();
    if (!back) return;
    if (vehicleview) {
        // Once: a second call while the view is open must not make Back leave it twice.
        if (backListener_ == 0) {
            sk::Ref<Garage> self = sk::refTo(this);
            backListener_ = back->onClick.addListener([self] {
                if (Garage* g = self.get()) g->backfromVehiclview();
            });
        }
    } else if (backListener_ != 0) {
        // When Back was pressed, this runs from inside the very listener it removes. Clearing the
        // id lets the next opening add a new one.
        back->onClick.removeListener(backListener_);
        backListener_ = 0;
    }
}

void Garage::backfromVehiclview() {
    CamShifter(false);
    // The stored angles are in degrees, while glm builds a quaternion from radians. They reset the
    // vehicle-view camera, so the next visit starts from the same angle.
    if (sk::SceneObject* cam = vehicleviewCam.get()) cam->setLocalRotation(glm::quat(glm::radians(garagecam_defaultRot)));
}

// --- the menu's utility buttons -----------------------------------------------------------------

void Garage::Buttonsound() {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->ButtonSound();
}

void Garage::freemode(int val) {
    // Saved before the scene change starts, so the value is in the store by the time the gameplay
    // scene loads.
    runtime().prefs().setInt(keys::Freemode, val);
    click(&SoundManager::playbutton);
    startSequence(sceneChange());
}

sk::Sequence Garage::sceneChange() {
    setActive(loading, true);
    // Gives the loading panel time on screen; without the wait the load would be requested right
    // after the panel was switched on.
    co_await sk::wait(kLoadingSeconds);
    runtime().loadScene(sceneNumber(SceneIndex::Gameplay));
}

void Garage::OpenUrl(std::string url) {
    runtime().app().openURL(url);
    Buttonsound();
}

void Garage::AnalyticGenric(std::string _string) { SendAnalyticsEvent(runtime(), _string); }

void Garage::Quit() {
    click(&SoundManager::button_sound_clip);
    // The event goes out before quit is asked for.
    SendAnalyticsEvent(runtime(), "Exit");
    runtime().app().quit();
}

// --- content rules ------------------------------------------------------------------------------

void addFrontendValidator(sk::ContentLoader& loader) {
    // Rejects a scene whose garage has a negative price and reports the first one found with its
    // path, such as /_Vehicles/2/Price. OnClickGet relies on this: with 100 cash, a price of -50
    // would pass its test and leave the player with 150.
    loader.addSceneValidator([](sk::SceneCheck& check) {
        for (const auto& at : check.components()) {
            const auto* g = dynamic_cast<const Garage*>(at.component);
            if (!g) continue;
            for (std::size_t i = 0; i < g->_Vehicles.size(); ++i)
                if (g->_Vehicles[i].Price < 0)
                    return check.fail(at, "/_Vehicles/" + std::to_string(i) + "/Price", "a price of 0 or more");
        }
        return true;
    });
}
