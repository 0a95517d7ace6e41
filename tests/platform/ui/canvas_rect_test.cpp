// Widget rects on a canvas of another aspect than the reference: a layer the reference size
// covers the whole canvas, so what is anchored in it keeps to the canvas's edges; anything else
// keeps its size and its place relative to its anchors. On the reference canvas nothing moves.
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

namespace {

struct Hud {
    sk::Runtime rt;
    sk::SceneObject* layer = nullptr;  // 1280 x 720, centred: the HUD's controls layer
    sk::SceneObject* corner = nullptr; // a 70 x 70 button 60 in from the top-left corner
    sk::SceneObject* panel = nullptr;  // a 600 x 400 centred panel of the canvas

    Hud() {
        sk::SceneObject* canvas = rt.scene().createObject("Canvas");
        canvas->addComponent<sk::Canvas>();
        layer = widget("Controls", canvas, {1280.f, 720.f});
        corner = widget("Pause", layer, {70.f, 70.f});
        auto* place = corner->getComponent<sk::RectTransform>();
        place->anchorMin = place->anchorMax = {0.f, 1.f};
        place->anchoredPosition = {60.f, -50.f};
        panel = widget("Panel", canvas, {600.f, 400.f});
    }
    sk::SceneObject* widget(const char* name, sk::SceneObject* parent, glm::vec2 size) {
        sk::SceneObject* o = rt.scene().createObject(name, parent);
        o->addComponent<sk::RectTransform>()->sizeDelta = size;
        return o;
    }
    static sk::RectTransform::Rect rectOf(sk::SceneObject* o, glm::vec2 canvas) {
        return o->getComponent<sk::RectTransform>()->canvasRect(canvas);
    }
};

} // namespace

TEST(CanvasRect, LayersCoverAWiderOrTallerCanvasAndCornersKeepTheirEdges) {
    Hud hud;
    struct Case {
        glm::vec2 canvas;
    };
    for (const Case& c : {Case{{1280.f, 720.f}}, Case{{2560.f, 720.f}}, Case{{1280.f, 1866.f}}}) {
        SCOPED_TRACE(testing::Message() << c.canvas.x << "x" << c.canvas.y);
        const auto layer = Hud::rectOf(hud.layer, c.canvas);
        EXPECT_FLOAT_EQ(layer.x, 0.f);
        EXPECT_FLOAT_EQ(layer.y, 0.f);
        EXPECT_FLOAT_EQ(layer.width, c.canvas.x);
        EXPECT_FLOAT_EQ(layer.height, c.canvas.y);
        // The button keeps its size and its distance from the top-left corner.
        const auto pause = Hud::rectOf(hud.corner, c.canvas);
        EXPECT_FLOAT_EQ(pause.width, 70.f);
        EXPECT_FLOAT_EQ(pause.height, 70.f);
        EXPECT_FLOAT_EQ(pause.x, 25.f);
        EXPECT_FLOAT_EQ(pause.y + pause.height, c.canvas.y - 15.f);
        // A panel is no layer: its size stays, centred on the canvas.
        const auto panel = Hud::rectOf(hud.panel, c.canvas);
        EXPECT_FLOAT_EQ(panel.width, 600.f);
        EXPECT_FLOAT_EQ(panel.x + panel.width / 2.f, c.canvas.x / 2.f);
    }
    // Off centre, or of another size, a widget is no layer.
    hud.layer->getComponent<sk::RectTransform>()->anchoredPosition = {10.f, 0.f};
    EXPECT_FLOAT_EQ(Hud::rectOf(hud.layer, {2560.f, 720.f}).width, 1280.f);
}
