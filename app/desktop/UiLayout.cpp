/*
 * Maps widgets from canvas units to window pixels and hands them to a visitor, parents before
 * their children. walkInterface collects the outermost enabled canvases, sorts them and sends
 * visitTree down each one; scroll shift, clip and zoom are passed down by value, so a branch
 * cannot disturb its siblings. UiScreen supplies the scale and the safe area. The reserved areas
 * live in a single static list that UiScreen::window reads on each call, so a change to it affects
 * only screens made afterwards.
 */
#include "UiLayout.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <cmath>
#include <limits>
#include <vector>

namespace desktop {

// Rects that do not meet give a zero width or height, not a negative one, so a clip narrowed level
// by level stays well formed.
PixelRect PixelRect::intersect(const PixelRect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The tighter axis decides: 1600 x 720 gives min(1.25, 1) = 1, and the canvas then widens to 1600
// units. The floor keeps the divisions by scale finite when the safe area is empty.
float UiScreen::scale() const {
    const PixelRect safe = safeArea();
    return std::max(1e-3f, std::min(safe.width / sk::kCanvasWidth, safe.height / sk::kCanvasHeight));
}
float UiScreen::canvasWidth() const { return std::max(sk::kCanvasWidth, safeArea().width / scale()); }
float UiScreen::canvasHeight() const { return std::max(sk::kCanvasHeight, safeArea().height / scale()); }

namespace {
// The order left, top, right, bottom must match the reaches and amount arrays in reserving.
float& edge(UiScreen& s, int k) { return k == 0 ? s.left : k == 1 ? s.top : k == 2 ? s.right : s.bottom; }
} // namespace

namespace {
std::vector<PixelRect>& reserved() {
    static std::vector<PixelRect> areas;
    return areas;
}
} // namespace

void UiScreen::reserveAreas(std::vector<PixelRect> areas) { reserved() = std::move(areas); }
const std::vector<PixelRect>& UiScreen::reservedAreas() { return reserved(); }
UiScreen UiScreen::window(int w, int h) { return reserving(static_cast<float>(w), static_cast<float>(h), reserved()); }

// Rects are taken in turn, each judged on top of the strips already reserved, so their order can
// matter. On equal scales the earlier edge wins.
UiScreen UiScreen::reserving(float w, float h, const std::vector<PixelRect>& covered) {
    UiScreen s{w, h};
    for (const PixelRect& r : covered) {
        if (r.width <= 0.f || r.height <= 0.f) continue;
        // The strip this rect would take along each edge it reaches (or nearly: within a twentieth
        // of the window's shorter side), left, top, right, bottom; a rect floating clear of every
        // edge reserves nothing.
        const float near = 0.05f * std::min(w, h);
        // A 1280 x 50 banner at the bottom of a 1280 x 720 window reaches left, right and bottom.
        // Left and right would each take all 1280 pixels and are ruled out below, so the bottom
        // gives up 50.
        const bool reaches[4] = {r.x <= near, r.y <= near, r.x + r.width >= w - near, r.y + r.height >= h - near};
        const float amount[4] = {r.x + r.width, r.y + r.height, w - r.x, h - r.y};
        int best = -1;
        float bestScale = -1.f;
        for (int k = 0; k < 4; ++k) {
            if (!reaches[k]) continue;
            UiScreen trial = s;
            edge(trial, k) = std::max(edge(trial, k), amount[k]);
            const PixelRect safe = trial.safeArea();
            // An edge whose strip would use up the whole safe area is no candidate. If none is
            // left, as with a rect covering the window, nothing is reserved.
            if (safe.width <= 0.f || safe.height <= 0.f) continue;
            if (const float scale = trial.scale(); scale > bestScale) {
                bestScale = scale;
                best = k;
            }
        }
        if (best >= 0) edge(s, best) = std::max(edge(s, best), amount[best]);
    }
    return s;
}

namespace {

// Canvas y runs upwards from the bottom and window y downwards: at scale 1 on a 720-high canvas, a
// rect at y 20 and 150 high has its top at 720 - 20 - 150 = 550. offsetX is in canvas units, so it
// is added before scaling.
PixelRect toPixels(const sk::RectTransform::Rect& r, float offsetX, const UiScreen& s) {
    const float k = s.scale();
    return {s.left + (r.x + offsetX) * k, s.top + (s.canvasHeight() - r.y - r.height) * k, r.width * k, r.height * k};
}

// Horizontal extent of the active content below a scroll view, in canvas units.
void contentExtent(const sk::SceneObject& o, glm::vec2 canvas, float& minX, float& maxX) {
    // An inactive child is skipped with everything below it, while an active one without a
    // RectTransform is still searched for content.
    for (const auto& child : o.children()) {
        if (!child->activeInHierarchy()) continue;
        if (const auto* rt = child->getComponent<sk::RectTransform>()) {
            const auto r = rt->canvasRect(canvas);
            minX = std::min(minX, r.x);
            maxX = std::max(maxX, r.x + r.width);
        }
        contentExtent(*child, canvas, minX, maxX);
    }
}

// Returns how far to shift the content in canvas units, and sets overflow to the width that does
// not fit.
float scrollShift(const sk::SceneObject& o, const sk::ScrollRect& scroll, glm::vec2 canvas, float& overflow) {
    overflow = 0.f;
    const auto* rt = o.getComponent<sk::RectTransform>();
    if (!rt || !scroll.horizontal) return 0.f;
    const auto view = rt->canvasRect(canvas);
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    contentExtent(o, canvas, minX, maxX);
    // The limits are still at their starting extremes, so no active content was found.
    if (minX > maxX) return 0.f;
    overflow = std::max(0.f, (maxX - minX) - view.width);
    // Content narrower than its view sits in the middle of it; wider, it scrolls from its left end.
    if (overflow <= 0.f) return (view.x - minX) + (view.width - (maxX - minX)) * 0.5f;
    // Content 500 wide in a view of 300 overflows by 200; at position 0.5 its left end sits 100
    // units left of the view's.
    return (view.x - minX) - overflow * scroll.horizontalNormalizedPosition();
}

// The scale that ancestors' own scales put on a subtree: p -> scale * p + offset, per axis.
struct Zoom {
    glm::vec2 scale{1.f}, offset{0.f};
    PixelRect apply(const PixelRect& r) const {
        return {r.x * scale.x + offset.x, r.y * scale.y + offset.y, r.width * scale.x, r.height * scale.y};
    }
};

// Holds references and a pointer to another Walk, so it must not outlive the locals of
// walkInterface.
struct Walk {
    const UiScreen& screen;
    glm::vec2 canvas;
    PixelRect safe, window;
    bool hiddenToo;
    const std::function<void(const UiNode&)>& visit;
    const Walk* whole = nullptr; // the same over the whole window, for our own ad placements
};

// Where reserved strips leave the safe area smaller than the window, a backdrop laid out over
// the whole safe area (a dimmed background, a loading screen) still covers the whole window.
PixelRect backdrop(const PixelRect& r, const Walk& w) {
    // Without strips the safe area is the window size less zeros, so exact comparison works here.
    // The half pixel below absorbs rounding from the trip through canvas units.
    if (w.safe.width == w.window.width && w.safe.height == w.window.height) return r;
    const bool spans = std::abs(r.x - w.safe.x) < 0.5f && std::abs(r.y - w.safe.y) < 0.5f &&
                       std::abs(r.width - w.safe.width) < 0.5f && std::abs(r.height - w.safe.height) < 0.5f;
    return spans ? w.window : r;
}

// Visits the object before its children, so that children are drawn over it. An object that is not
// placed, such as a canvas, takes its parent's rect and passes it on.
void visitTree(sk::SceneObject& o, float offsetX, const PixelRect& parentRect, const PixelRect& clip, Zoom zoom, const Walk& outer) {
    if (!outer.hiddenToo && !o.activeInHierarchy()) return;
    // The chosen walk is also handed to the children, so everything inside an ad slot is laid out
    // against the whole window.
    const Walk& walk = outer.whole && o.tag == kAdSlotTag ? *outer.whole : outer;
    const UiScreen& screen = walk.screen;
    UiNode node{&o, parentRect, clip};
    const bool placed = o.getComponent<sk::RectTransform>() && !o.getComponent<sk::Canvas>();
    if (placed) {
        const PixelRect r = toPixels(o.getComponent<sk::RectTransform>()->canvasRect(walk.canvas), offsetX, screen);
        // Its own scale about its centre, on top of what its parents' scales do.
        const glm::vec2 k{std::fabs(o.localScale().x), std::fabs(o.localScale().y)};
        if (k != glm::vec2(1.f) && std::isfinite(k.x) && std::isfinite(k.y)) {
            const glm::vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
            // Scaling about c maps p to k * p + (1 - k) * c. With c = 100 and k = 2 the offset is
            // -100, and a point at 110 lands on 120. The offset has to be updated first, because
            // it needs the parents' scale before k is multiplied in.
            zoom.offset += zoom.scale * (1.f - k) * c;
            zoom.scale *= k;
        }
        node.rect = backdrop(zoom.apply(r), walk);
    }
    // Text has one size for both axes, so it gets the geometric mean: scales of 4 and 1 give 2.
    node.scale = std::sqrt(zoom.scale.x * zoom.scale.y);
    walk.visit(node);
    float childOffset = offsetX;
    PixelRect childClip = clip;
    // The shift adds to that of outer scroll views, and the clip can only shrink on the way down.
    if (const auto* scroll = o.getComponent<sk::ScrollRect>(); scroll && (scroll->isActiveAndEnabled() || walk.hiddenToo)) {
        float overflow = 0.f;
        childOffset += scrollShift(o, *scroll, walk.canvas, overflow);
        childClip = clip.intersect(node.rect);
    }
    for (const auto& child : o.children()) visitTree(*child, childOffset, node.rect, childClip, zoom, walk);
}

} // namespace

void walkInterface(const sk::Scene& scene, const UiScreen& screen, const std::function<void(const UiNode&)>& visit, bool hiddenToo) {
    std::vector<const sk::Canvas*> canvases;
    scene.forEachComponent([&](sk::Component& c) {
        auto* canvas = dynamic_cast<const sk::Canvas*>(&c);
        if (!canvas || !canvas->isActiveAndEnabled()) return;
        // A canvas inside another is drawn as part of the outer one's tree.
        for (const sk::SceneObject* p = canvas->object().parent(); p; p = p->parent())
            if (p->getComponent<sk::Canvas>()) return;
        canvases.push_back(canvas);
    });
    // The stable sort keeps canvases of equal order in the order the scene lists them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const sk::Canvas* a, const sk::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const PixelRect full{0.f, 0.f, screen.width, screen.height};
    const UiScreen plain{screen.width, screen.height};
    // Its own whole pointer stays null, so a slot nested in a slot does not switch again.
    const Walk whole{plain, {plain.canvasWidth(), plain.canvasHeight()}, full, full, hiddenToo, visit};
    const Walk walk{screen, {screen.canvasWidth(), screen.canvasHeight()}, screen.safeArea(), full, hiddenToo, visit, &whole};
    for (const sk::Canvas* c : canvases) visitTree(c->object(), 0.f, full, full, Zoom{}, walk);
}

bool isDrivingButtonName(std::string_view name) {
    std::string lower(name);
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF. The whole name is compared, so "Left" matches but "LeftArrow" does not.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const char* n : {"gas", "accelerator", "throttle", "brake", "handbrake", "left", "right"})
        if (lower == n) return true;
    return false;
}

std::vector<PixelRect> adSlotAreas(const sk::Scene& scene, int width, int height) {
    std::vector<PixelRect> areas;
    // This screen has no strips, so the areas measured do not depend on what was reserved before.
    walkInterface(scene, UiScreen{static_cast<float>(width), static_cast<float>(height)}, [&](const UiNode& n) {
        if (n.object->tag == kAdSlotTag && n.rect.width > 0.f && n.rect.height > 0.f) areas.push_back(n.rect);
    });
    return areas;
}

float scrollOverflow(const sk::SceneObject& scrollView, const UiScreen& screen) {
    const auto* scroll = scrollView.getComponent<sk::ScrollRect>();
    if (!scroll) return 0.f;
    float overflow = 0.f;
    // Only the overflow is wanted here; the returned shift is dropped.
    scrollShift(scrollView, *scroll, {screen.canvasWidth(), screen.canvasHeight()}, overflow);
    return overflow * screen.scale();
}

} // namespace desktop
