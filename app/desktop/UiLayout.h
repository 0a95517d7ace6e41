#pragma once
// Where the interface is on screen: canvases in sorting order, their widgets in tree order
// (later ones on top), rects mapped from the 1280 x 720 reference canvas to window pixels with
// the origin at the top left, scroll views shifting and clipping their content. An object's own
// scale (x, y) scales it and everything under it about its centre, as a tween pulses a tile.
#include <functional>

namespace sk {
class Scene;
class SceneObject;
} // namespace sk

namespace desktop {

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0; // window pixels, origin top left
    bool contains(float px, float py) const { return px >= x && py >= y && px <= x + width && py <= y + height; }
    PixelRect intersect(const PixelRect& o) const;
};

struct UiNode {
    sk::SceneObject* object = nullptr;
    PixelRect rect;
    PixelRect clip;    // what of the window this node may draw on
    float scale = 1.f; // the objects' own scale down to this one (a pulsing tile), for text sizes
};

struct UiScreen {
    float width = 1280.f, height = 720.f;
    float scaleX() const;
    float scaleY() const;
    float textScale() const; // uniform, so letters keep their shape in any window
};

// Visits every widget of every shown canvas, back to front.
void walkInterface(const sk::Scene& scene, const UiScreen& screen, const std::function<void(const UiNode&)>& visit);

// How far a scroll view's content reaches past its own width, in window pixels (0 when it fits).
float scrollOverflow(const sk::SceneObject& scrollView, const UiScreen& screen);

} // namespace desktop
