#pragma once
// The garage: the menu's showroom. It shows one vehicle at a time on its stand with its name,
// price and the player's cash, buys vehicles with cash, stores the chosen one for the gameplay
// scene, switches between the showroom and the close-up camera, and starts the gameplay scene
// in free roam or challenge mode. It also carries three buttons of the menu: quit, open a web
// page, and send an analytics event.
#include "frontend/MenuScreensController.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/registry/Describe.h"
#include "platform/ui/Widgets.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// One vehicle of the garage. Its index is its identity everywhere: the gameplay scene's vehicle
// list is in the same order.
struct Vehicles {
    sk::Ref<sk::SceneObject> VehicleModel; // the showroom model, under the object marking its stand
    std::string VehiclName;                // display name; also the stem of the ownership key
    int Price = 0;                         // 0: free and always owned
    sk::Ref<sk::Image> previwbtn;          // thumbnail button; its child 1 is the lock icon
    sk::TemplateRef car;                   // the car it drives as (its figures are measured on it)

    static void describe(sk::Describe<Vehicles>& d);
};

class Garage : public sk::Component, public Showroom {
public:
    void showVehicle(int id) override { Preview(id); }

    static sk::Ref<Garage> Instance;

    sk::Ref<sk::SceneObject> garagecam, vehicleviewCam;
    sk::Ref<sk::ScrollRect> scrollrect;
    sk::Ref<sk::Button> prevArrow, nextArrow; // scroll the thumbnails a tile back or on
    std::vector<Vehicles> _Vehicles;
    sk::Ref<sk::Text> Price, Name, TotalCoins;
    sk::Ref<sk::Text> Figures; // the shown car's top speed, 0-100 km/h and drive
    sk::Ref<sk::SceneObject> Get, Driveit, congrats, loading;
    std::string Select, Unselect; // thumbnail backgrounds of the shown and the other vehicles
    glm::vec3 garagecam_defaultRot{0.f};
    sk::Ref<sk::Button> Backgenric;

    void Preview(int id);
    void next();     // the thumbnails a tile on (to the right)
    void previous(); // a tile back
    // The thumbnail strip in whole tiles: how many fit its view and how many lie past it.
    struct Strip {
        int visible = 0, hidden = 0;
    };
    Strip strip() const;
    int firstShownTile() const; // the tile at the strip's left edge
    void garage();
    void UpdateStats();
    void OnClickGet();
    void Drive();
    void CamShifter(bool vehicleview);
    void backfromVehiclview();
    void Buttonsound();
    void freemode(int val);
    void OpenUrl(std::string url);
    void AnalyticGenric(std::string _string);
    void Quit();
    void Day7reward();

    // Whether vehicle `i` is the player's: free, or its ownership key holds 1.
    bool owned(int i) const;
    int shownVehicle() const { return CurrentVehicle; }

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void onUpdate() override;

    static void describe(sk::Describe<Garage>& d);

private:
    sk::Sequence sceneChange();
    void scrollToTile(int first);

    int CurrentVehicle = 0;
    bool firstclick = false;
    int backListener_ = 0; // the Back button's listener while the vehicle view is open
};

namespace sk {
class ContentLoader;
}
// Content rules of the front end: vehicle prices are 0 or more.
void addFrontendValidator(sk::ContentLoader& loader);
