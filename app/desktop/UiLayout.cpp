/*
 * Turns the scene's canvases into a sequence of nodes in pixel coordinates, each handed to a
 * visitor with its rectangle, clip and scale. Outermost canvases are sorted and then walked depth
 * first, parents before children, so visiting order is drawing order. On the way down, scroll
 * offsets add up in canvas units, while clips and zooms are carried in pixels.
 */
#include "UiLayout.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace desktop {

PixelRect PixelRect::intersect(const PixelRect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

float UiScreen::scaleX() const { return width / sk::kCanvasWidth; }
float UiScreen::scaleY() const { return height / sk::kCanvasHeight; }
// One factor for both axes keeps letters in proportion; the smaller one is used so that text
// doesn't outgrow its box when the window's shape differs from the canvas's.
float UiScreen::textScale() const { return std::min(scaleX(), scaleY()); }

namespace {

// Canvas y runs upwards from the bottom and pixel y downwards from the top, so the rectangle's top
// edge, r.y + r.height, becomes its pixel y. The offset is added before scaling because it is in
// canvas units.
PixelRect toPixels(const sk::RectTransform::Rect& r, float offsetX, const UiScreen& s) {
    return {(r.x + offsetX) * s.scaleX(), (sk::kCanvasHeight - r.y - r.height) * s.scaleY(), r.width * s.scaleX(),
            r.height * s.scaleY()};
}

// Horizontal extent of the active content below a scroll view, in canvas units.
void contentExtent(const sk::SceneObject& o, float& minX, float& maxX) {
    for (const auto& child : o.children()) {
        if (!child->activeInHierarchy()) continue;
        if (const auto* rt = child->getComponent<sk::RectTransform>()) {
            const auto r = rt->canvasRect();
            minX = std::min(minX, r.x);
            maxX = std::max(maxX, r.x + r.width);
        }
        contentExtent(*child, minX, maxX);
    }
}

// Returns how far to move the content horizontally, in canvas units, and sets `overflow` to the
// width that doesn't fit. With a view at x 100 of width 1000 and content from 100 to 1700, the
// overflow is 600 and a position of 0.5 shifts by -300.
float scrollShift(const sk::SceneObject& o, const sk::ScrollRect& scroll, float& overflow) {
    overflow = 0.f;
    const auto* rt = o.getComponent<sk::RectTransform>();
    if (!rt || !scroll.horizontal) return 0.f;
    const auto view = rt->canvasRect();
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    contentExtent(o, minX, maxX);
    // The extremes are still in their starting, inverted order when no active descendant has a
    // rectangle.
    if (minX > maxX) return 0.f;
    overflow = std::max(0.f, (maxX - minX) - view.width);
    return (view.x - minX) - overflow * scroll.horizontalNormalizedPosition();
}

// The scale that ancestors' own scales put on a subtree: p -> scale * p + offset, per axis.
struct Zoom {
    glm::vec2 scale{1.f}, offset{0.f};
    PixelRect apply(const PixelRect& r) const {
        return {r.x * scale.x + offset.x, r.y * scale.y + offset.y, r.width * scale.x, r.height * scale.y};
    }
};

void visitTree(sk::SceneObject& o, float offsetX, const PixelRect& parentRect, const PixelRect& clip, const UiScreen& screen,
               Zoom zoom, const std::function<void(const UiNode&)>& visit) {
    if (!o.activeInHierarchy()) return;
    UiNode node{&o, parentRect, clip};
    const bool placed = o.getComponent<sk::RectTransform>() && !o.getComponent<sk::Canvas>();
    if (placed) {
        const PixelRect r = toPixels(o.getComponent<sk::RectTransform>()->canvasRect(), offsetX, screen);
        // Its own scale about its centre, on top of what its parents' scales do.
        const glm::vec2 k{std::fabs(o.localScale().x), std::fabs(o.localScale().y)};
        if (k != glm::vec2(1.f) && std::isfinite(k.x) && std::isfinite(k.y)) {
            const glm::vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
            // Scaling by k about c maps p to k * p + (1 - k) * c, which then goes through the
            // parents' zoom. The offset must be updated first, as it needs the scale from before
            // this object. With k = 2 and c = 100 at the top level, the offset is -100: 100 stays
            // put and 150 moves to 200.
            zoom.offset += zoom.scale * (1.f - k) * c;
            zoom.scale *= k;
        }
        node.rect = zoom.apply(r);
    }
    // The geometric mean gives one size factor for uneven scales: 4 by 1 becomes 2.
    node.scale = std::sqrt(zoom.scale.x * zoom.scale.y);
    visit(node);
    float childOffset = offsetX;
    PixelRect childClip = clip;
    if (const auto* scroll = o.getComponent<sk::ScrollRect>(); scroll && scroll->isActiveAndEnabled()) {
        float overflow = 0.f;
        childOffset += scrollShift(o, *scroll, overflow);
        // Only the children get the narrower clip; intersecting keeps nested scroll views inside
        // the outer ones.
        childClip = clip.intersect(node.rect);
    }
    for (const auto& child : o.children()) visitTree(*child, childOffset, node.rect, childClip, screen, zoom, visit);
}

} // namespace

void walkInterface(const sk::Scene& scene, const UiScreen& screen, const std::function<void(const UiNode&)>& visit) {
    std::vector<const sk::Canvas*> canvases;
    scene.forEachComponent([&](sk::Component& c) {
        auto* canvas = dynamic_cast<const sk::Canvas*>(&c);
        if (!canvas || !canvas->isActiveAndEnabled()) return;
        // A canvas inside another is drawn as part of the outer one's tree.
        for (const sk::SceneObject* p = canvas->object().parent(); p; p = p->parent())
            if (p->getComponent<sk::Canvas>()) return;
        canvases.push_back(canvas);
    });
    // Stable, so canvases with equal sortingOrder keep the order in which the scene lists them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const sk::Canvas* a, const sk::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const PixelRect full{0.f, 0.f, screen.width, screen.height};
    for (const sk::Canvas* c : canvases) visitTree(c->object(), 0.f, full, full, screen, Zoom{}, visit);
}

float scrollOverflow(const sk::SceneObject& scrollView, const UiScreen& screen) {
    const auto* scroll = scrollView.getComponent<sk::ScrollRect>();
    if (!scroll) return 0.f;
    float overflow = 0.f;
    scrollShift(scrollView, *scroll, overflow);
    return overflow * screen.scaleX();
}

} // namespace desktop
