#pragma once
// The interface pass: canvases (images with their named sprites, rounded buttons with their
// hovered, pressed and disabled looks, sliders, scroll views, text with colour tags) and then
// the GUI pass's textures, all batched into a few draw calls per frame.
#include "DrawList2D.h"
#include "Font.h"
#include "UiLayout.h"
#include "UiSprites.h"
#include "WorldView.h"

#include <glm/glm.hpp>

#include <epoxy/gl.h>

#include <string>
#include <utility>
#include <vector>

namespace sk {
class Scene;
class SceneObject;
class Gui;
class Text;
class Slider;
enum class TextAnchor;
} // namespace sk

namespace desktop {

// A run of text in one colour, after the colour tags are read.
struct TextRun {
    std::vector<unsigned> codepoints;
    glm::vec4 color;
};
// Splits rich text into runs: <color=#rrggbb>, <color=#rrggbbaa> and colour names colour the
// text they enclose; <b>, <i> and <size> tags are dropped; anything else is shown as written.
std::vector<TextRun> parseRichText(const std::string& text, const glm::vec4& baseColor);

class UiRenderer {
public:
    // The atlas's shapes take a few milliseconds to rasterise: a caller may have them made on
    // another thread meanwhile and hand them in.
    // It batches into the window's one 2D draw list, which the ads share.
    explicit UiRenderer(DrawList2D& list, SpriteAtlas atlas = SpriteAtlas()) : list_(list), atlas_(std::move(atlas)) {}
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool init(std::string& error); // uploads the sprite atlas
    // With `world`, text placed in the world (not under a canvas) is drawn first, where the
    // world pass's camera sees it.
    // With `skipHidden`, the widgets under one that covers the window (see coversWindow) are
    // left out, and so is the text in the world.
    void draw(const sk::Scene& scene, const sk::Gui& gui, int width, int height, const WorldView* world = nullptr,
              bool skipHidden = false);
    // Only the text placed in the world, into the world's own buffer of width x height (a world
    // drawn at a render scale), before the interface.
    void drawWorldLabels(const sk::Scene& scene, const WorldView& world, int width, int height);
    int lastDrawCalls() const { return drawCalls_ + labelDrawCalls_; }
    // Whether draw() would cover the whole window with opaque paint (a loading screen's
    // backdrop), so that nothing drawn before it shows.
    bool coversWindow(const sk::Scene& scene, int width, int height) const { return coveringWidget(scene, width, height) >= 0; }
    // The opacity of everything under the on-screen driving controls (MobileControls).
    void setOnScreenControlsAlpha(float alpha) { controlsAlpha_ = alpha; }

private:
    struct Widget;
    // How a widget's Image is drawn, each by its own function below.
    enum class WidgetLook { ButtonFace, Panel, Selected, Unselected, Promo, Icon, Turned, Plain };
    static WidgetLook lookOf(const Widget& w);
    void drawWidget(const UiNode& node, const sk::SceneObject* hovered, float scale);
    void drawButtonFace(const Widget& w);
    void drawPanel(const Widget& w);
    void drawThumbnail(const Widget& w, bool selected);
    void drawPromo(const Widget& w);
    void drawIcon(const Widget& w);
    void drawTurned(const Widget& w);
    void drawPlain(const Widget& w);
    void drawBareButton(const Widget& w);
    void drawLockCountdown(const Widget& w);
    void drawChosenRing(const Widget& w);
    void drawSlider(const sk::Slider& slider, const PixelRect& r);
    void drawLabel(const sk::Text& t, const UiNode& node, float scale, float fade);

    void rect(const PixelRect& r, const glm::vec4& color);
    // A plain rect turned by `radians` (anticlockwise) about `pivot`, in window pixels.
    void turnedRect(const PixelRect& r, const glm::vec4& color, glm::vec2 pivot, float radians);
    // A rounded rect with a vertical gradient from `top` to `bottom`, stretched from the
    // atlas's rounded panel.
    void roundedRect(const PixelRect& r, float radius, const glm::vec4& top, const glm::vec4& bottom);
    // A button's face: a drop shadow, a darker border and a face lighter at the top (darker,
    // when pressed).
    void buttonFace(const PixelRect& r, const glm::vec4& color, bool pressed, float scale);
    // A thumbnail backing: a rounded fill inside a frame of `border` pixels.
    void framedPanel(const PixelRect& r, const glm::vec4& fill, const glm::vec4& frame, float border, float scale);
    // An icon fitted square and centred in the rect; `shrink` below 1 draws it smaller.
    void icon(const SpriteUv& uv, const PixelRect& r, const glm::vec4& color, float shrink = 1.f);
    // The same, turned by `radians` (anticlockwise) about `pivot`.
    void turnedIcon(const SpriteUv& uv, const PixelRect& r, const glm::vec4& color, float shrink, glm::vec2 pivot, float radians);
    // A cross-promotion picture ("promo/<game>/<view>") filling the rect.
    void promoPicture(const std::string& sprite, const PixelRect& r, float alpha, float scale);
    // The button under the mouse that a click would reach, if any.
    const sk::SceneObject* hoveredButton(const sk::Scene& scene, const UiScreen& screen, int width, int height) const;
    // Lays out and batches a text in its rect. The glyphs come from the atlas of `atlasSize`
    // pixels and are drawn `stretch` times that size about the rect's centre.
    void text(const sk::Text& t, const PixelRect& r, int atlasSize, sk::TextAnchor alignment, float alpha = 1.f, float stretch = 1.f);
    void worldLabels(const sk::Scene& scene, const WorldView& view);
    // The last widget, in drawing order, that covers the window with opaque paint; -1 for none.
    int coveringWidget(const sk::Scene& scene, int width, int height) const;

    float controlsAlpha_ = 1.f;
    DrawList2D& list_;
    GLuint sprites_ = 0;
    SpriteAtlas atlas_;
    int drawCalls_ = 0;
    double now_ = 0.0; // the run's real seconds, for the locked buttons' countdowns
    int labelDrawCalls_ = 0;
};

} // namespace desktop
