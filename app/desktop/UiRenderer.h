#pragma once
// The interface pass: canvases (images, buttons with their pressed and disabled looks, sliders,
// scroll views, text with colour tags) and then the GUI pass's textures, all batched into a
// few draw calls per frame.
#include "Font.h"
#include "UiLayout.h"
#include "WorldView.h"

#include <glm/glm.hpp>

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace sk {
class Scene;
class Gui;
class Text;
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
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool init(std::string& error);
    // With `world`, text placed in the world (not under a canvas) is drawn first, where the
    // world pass's camera sees it.
    void draw(const sk::Scene& scene, const sk::Gui& gui, int width, int height, const WorldView* world = nullptr);
    int lastDrawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    void rect(const PixelRect& r, const glm::vec4& color);
    // Lays out and batches a text in its rect. The glyphs come from the atlas of `atlasSize`
    // pixels and are drawn `stretch` times that size about the rect's centre.
    void text(const sk::Text& t, const PixelRect& r, int atlasSize, sk::TextAnchor alignment, float alpha = 1.f, float stretch = 1.f);
    void worldLabels(const sk::Scene& scene, const WorldView& view);
    void use(GLuint texture, const PixelRect& clip);
    void flush();

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
    GLint screenLoc_ = -1, depthLoc_ = -1;
    Font font_;
    bool fontOk_ = false;
    std::vector<Vertex> vertices_;
    GLuint boundTexture_ = 0;
    PixelRect clip_;
    int height_ = 0;
    int drawCalls_ = 0;
};

} // namespace desktop
