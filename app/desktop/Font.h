#pragma once
// Text for the interface: a TrueType font (DejaVu Sans from the system) baked into glyph atlases
// by stb_truetype, one atlas per pixel size in use, kept for the run.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

struct GlyphQuad {
    float x0, y0, x1, y1; // pixels, y down
    float s0, t0, s1, t1; // atlas coordinates
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads the first font file that exists among the usual system places. False when none does.
    bool load(std::string& error);
    bool loaded() const { return !data_.empty(); }

    struct Atlas;
    // The atlas for a pixel size (baked on first use).
    const Atlas& atlas(int pixelSize);
    GLuint texture(const Atlas& a) const;
    float ascent(const Atlas& a) const;
    float lineHeight(const Atlas& a) const;
    float advance(const Atlas& a, unsigned codepoint) const;
    // Quad of a glyph with its pen at (x, baseline); advances x.
    bool quad(const Atlas& a, unsigned codepoint, float& x, float baseline, GlyphQuad& out) const;

private:
    bool packInBands(Atlas& a, std::vector<unsigned char>& pixels) const;
    std::vector<unsigned char> data_;
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};

// UTF-8 to code points; broken sequences become U+FFFD.
std::vector<unsigned> decodeUtf8(const std::string& text);

} // namespace desktop
