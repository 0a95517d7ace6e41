#pragma once
// The interface pass: canvases (images, buttons with their pressed and disabled looks, sliders,
// scroll views, text with colour tags) and then the GUI pass's textures, all batched into a
// few draw calls per frame.
#include "Font.h"
#include "UiLayout.h"

#include <glm/glm.hpp>

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace sk {
class Scene;
class Gui;
class Text;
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
    void draw(const sk::Scene& scene, const sk::Gui& gui, int width, int height);
    int lastDrawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    void rect(const PixelRect& r, const glm::vec4& color);
    void text(const sk::Text& t, const PixelRect& r, float scale);
    void use(GLuint texture, const PixelRect& clip);
    void flush();

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
    GLint screenLoc_ = -1;
    Font font_;
    bool fontOk_ = false;
    std::vector<Vertex> vertices_;
    GLuint boundTexture_ = 0;
    PixelRect clip_;
    int height_ = 0;
    int drawCalls_ = 0;
};

} // namespace desktop
