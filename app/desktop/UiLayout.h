#pragma once
// Where the interface is on screen: canvases in sorting order, their widgets in tree order
// (later ones on top), rects mapped from the 1280 x 720 reference canvas to window pixels with
// the origin at the top left, scroll views shifting and clipping their content. An object's own
// scale (x, y) scales it and everything under it about its centre, as a tween pulses a tile.
#include <functional>
#include <string_view>
#include <vector>

namespace sk {
class Scene;
class SceneObject;
} // namespace sk

namespace desktop {

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0; // window pixels, origin top left
    bool contains(float px, float py) const { return px >= x && py >= y && px <= x + width && py <= y + height; }
    bool overlaps(const PixelRect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    PixelRect intersect(const PixelRect& o) const;
};

struct UiNode {
    sk::SceneObject* object = nullptr;
    PixelRect rect;
    PixelRect clip;    // what of the window this node may draw on
    float scale = 1.f; // the objects' own scale down to this one (a pulsing tile), for text sizes
};

// The window the interface is laid out in. The interface keeps its proportions: one scale for
// both axes, the largest that fits the 1280 x 720 reference into the window's safe area, and a
// canvas widened or heightened to the safe area's aspect, so that anchored widgets keep to their
// edges. The safe area is the window less the strips that ad placements reserve along its edges.
struct UiScreen {
    float width = 1280.f, height = 720.f;
    float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f; // reserved strips, window pixels
    UiScreen() = default;
    UiScreen(float w, float h) : width(w), height(h) {}
    // The screen with a strip reserved for each of `covered` (ads on screen): along the edge it
    // touches, the one of its two edges (for a corner) that costs the interface less scale.
    static UiScreen reserving(float w, float h, const std::vector<PixelRect>& covered);
    // The window's interface as it is laid out this frame: the strips of the areas last handed
    // to reserveAreas (the ads on screen). Drawing and clicks both go through it.
    static UiScreen window(int w, int h);
    static void reserveAreas(std::vector<PixelRect> areas);
    static const std::vector<PixelRect>& reservedAreas();
    PixelRect safeArea() const { return {left, top, width - left - right, height - top - bottom}; }
    float scale() const;        // window pixels per canvas unit, the same on both axes
    float textScale() const { return scale(); }
    float canvasWidth() const;  // the canvas, in canvas units: at least the reference size
    float canvasHeight() const;
};
// Visits every widget of every shown canvas, back to front. With `hiddenToo`, inactive widgets
// are visited as well, placed where they would show (a layout check of every panel).
void walkInterface(const sk::Scene& scene, const UiScreen& screen, const std::function<void(const UiNode&)>& visit,
                   bool hiddenToo = false);

// Our own ad placements on a canvas (objects tagged kAdSlotTag) are laid out against the whole
// window, not its safe area, and what they cover while shown is reserved like a banner.
inline constexpr const char* kAdSlotTag = "AdSlot";
std::vector<PixelRect> adSlotAreas(const sk::Scene& scene, int width, int height);

// Whether a button of the on-screen controls by this name drives the car, held like a key: Gas
// (or Accelerator, Throttle), Brake, Handbrake, Left, Right, in any case.
bool isDrivingButtonName(std::string_view name);

// How far a scroll view's content reaches past its own width, in window pixels (0 when it fits).
float scrollOverflow(const sk::SceneObject& scrollView, const UiScreen& screen);

} // namespace desktop
