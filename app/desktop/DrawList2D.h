#pragma once
// The one 2D draw list of the window: the interface, the world's labels and the ads all batch
// into it. A vertex is either a textured coverage mask (the sprite atlas, a glyph atlas) or a
// rounded rect measured in the fragment (smooth edges at any size); both kinds share one
// program, so a batch breaks only where the texture or the clip changes. It also holds the
// one font the window's text is set in.
#include "Font.h"
#include "UiLayout.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace desktop {

class DrawList2D {
public:
    struct Vertex {
        float x, y;   // window pixels
        float u, v;   // texture coordinates (textured vertices)
        float r, g, b, a;
        float lx, ly; // offset from the shape's centre (measured shapes)
        float hx, hy; // the shape's half size
        float radius;
        float shape;  // 1: a measured rounded rect, 0: a textured mask
    };

    DrawList2D() = default;
    ~DrawList2D();
    DrawList2D(const DrawList2D&) = delete;
    DrawList2D& operator=(const DrawList2D&) = delete;

    bool init(std::string& error);

    // The pass's state for a target of width x height; end() draws what is left and puts the
    // state back.
    void begin(int width, int height);
    void end();
    // Further quads use this texture and clip (a change draws what came before).
    void use(GLuint texture, const PixelRect& clip);
    void useTexture(GLuint texture) { use(texture, clip_); }
    void useClip(const PixelRect& clip) { use(texture_, clip); }
    // The depth every following quad is drawn at, tested against the world's (world labels);
    // with `test` false the depth test is off, as for the interface.
    void setDepth(float ndcDepth, bool test);
    void flush();

    // A textured quad: corners in order top left, top right, bottom right, bottom left.
    void quad(const glm::vec2 (&p)[4], const glm::vec2 (&uv)[4], const glm::vec4& top, const glm::vec4& bottom);
    void quad(const PixelRect& r, float u0, float v0, float u1, float v1, const glm::vec4& c);
    // A rounded rect measured in the fragment, with a vertical gradient from `top` to `bottom`.
    void measuredRoundRect(const PixelRect& r, float radius, const glm::vec4& top, const glm::vec4& bottom);
    // Raw vertices (nine-slice pieces, glyph runs) and the count so far, to move what was added.
    void push(const Vertex& v) { vertices_.push_back(v); }
    std::vector<Vertex>& vertices() { return vertices_; }

    // A run of glyphs with its pen at (x, baseline), in one colour each; the pen moves on.
    void glyph(const Font::Atlas& atlas, unsigned codepoint, float& x, float baseline, const glm::vec4& c);

    Font& font() { return font_; }
    bool fontOk() const { return fontOk_; }
    GLuint texture() const { return texture_; }
    const PixelRect& clip() const { return clip_; }
    int drawCalls() const { return drawCalls_; }

private:
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, blank_ = 0;
    GLint screenLoc_ = -1, depthLoc_ = -1;
    Font font_;
    bool fontOk_ = false;
    std::vector<Vertex> vertices_;
    GLuint texture_ = 0;
    PixelRect clip_;
    int height_ = 0;
    int drawCalls_ = 0;
};

} // namespace desktop
