/*
 * Reads a font file into memory once, then bakes a glyph atlas for each pixel size the first time
 * it is asked for and answers metrics and quads from it. The file's bytes stay in data_ because
 * each new size is rasterised from them. Baking and destruction call OpenGL, so both need the
 * context current. Without a font, atlases are still made but blank, advances are 0 and no quad is
 * produced.
 */
#include "Font.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace desktop {

namespace {
constexpr unsigned kFirst = 32, kCount = 224; // printable ASCII and Latin-1
// Tried in order; a file that opens but cannot be read or parsed is passed over for the next.
const char* kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                            "/usr/share/fonts/TTF/DejaVuSans.ttf",
                            "/usr/share/fonts/dejavu/DejaVuSans.ttf"};
} // namespace

// chars is indexed by code point minus kFirst, as glyphIndex gives it.
struct Font::Atlas {
    int pixelSize = 0;
    int dim = 0;
    GLuint texture = 0;
    float ascent = 0, lineHeight = 0;
    stbtt_packedchar chars[kCount];
};

// Defined here, where Atlas is complete: the map's unique_ptr needs the whole type to delete it.
Font::Font() = default;

Font::~Font() {
    for (auto& [size, a] : atlases_)
        if (a->texture) glDeleteTextures(1, &a->texture);
}

bool Font::load(std::string& error) {
    for (const char* path : kFontFiles) {
        // In one read of the file's size: a character at a time, the font's 700 kB take
        // several milliseconds of the window's start.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) continue;
        // The stream was opened at its end, so the position is the file's size. A failed tellg
        // gives -1, which leaves data_ empty and the file skipped.
        const std::streamoff size = in.tellg();
        in.seekg(0);
        data_.assign(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
        if (!in.read(reinterpret_cast<char*>(data_.data()), static_cast<std::streamsize>(data_.size()))) data_.clear();
        stbtt_fontinfo info;
        if (!data_.empty() && stbtt_InitFont(&info, data_.data(), 0)) return true;
        data_.clear();
    }
    error = "no DejaVu Sans font found (install fonts-dejavu-core); text is not drawn";
    return false;
}

// The glyphs rasterise on a few threads, each range packed into its own band of rows of the
// atlas: a new size costs the first frame that shows it a quarter of the time. False (nothing
// kept) when a range does not fit its band.
bool Font::packInBands(Atlas& a, std::vector<unsigned char>& pixels) const {
    // Each band takes 56 characters, so band 1 starts at code 88, 'X'. kBands must divide kCount
    // evenly, or the last characters would not be baked.
    constexpr unsigned kBands = 4, kPerBand = kCount / kBands;
    const int bandRows = a.dim / static_cast<int>(kBands);
    std::atomic<bool> fitted{true};
    // Runs on several threads at once without a lock: the font bytes are only read, and each band
    // writes its own rows and its own stretch of chars. The one shared result is the atomic flag.
    auto pack = [&](unsigned band) {
        stbtt_pack_context pc;
        unsigned char* rows = pixels.data() + static_cast<std::size_t>(band) * static_cast<std::size_t>(bandRows) * static_cast<std::size_t>(a.dim);
        if (!stbtt_PackBegin(&pc, rows, a.dim, bandRows, a.dim, 1, nullptr)) {
            fitted = false;
            return;
        }
        if (!stbtt_PackFontRange(&pc, data_.data(), 0, static_cast<float>(a.pixelSize), static_cast<int>(kFirst + band * kPerBand),
                                 static_cast<int>(kPerBand), a.chars + band * kPerBand))
            fitted = false;
        stbtt_PackEnd(&pc);
    };
    std::vector<std::thread> helpers;
    for (unsigned band = 1; band < kBands; ++band) helpers.emplace_back(pack, band);
    pack(0);
    // The helpers use this function's locals, so they must end before it returns, and before
    // fitted is read.
    for (std::thread& t : helpers) t.join();
    if (!fitted) {
        std::fill(pixels.begin(), pixels.end(), 0);
        return false;
    }
    // Each band's glyphs were placed in its own rows: move them down to where the band lies.
    for (unsigned band = 1; band < kBands; ++band)
        for (unsigned k = band * kPerBand; k < (band + 1) * kPerBand; ++k) {
            // With 128 rows to a band, a glyph at row 5 of band 2 ends up at row 261. quad()
            // divides by the full atlas size, so it needs these whole-atlas rows.
            a.chars[k].y0 = static_cast<unsigned short>(a.chars[k].y0 + band * static_cast<unsigned>(bandRows));
            a.chars[k].y1 = static_cast<unsigned short>(a.chars[k].y1 + band * static_cast<unsigned>(bandRows));
        }
    return true;
}

// Sizes outside 6 to 160 share the atlas of the nearest limit. The returned reference stays good
// as more sizes are added, since the map holds pointers.
const Font::Atlas& Font::atlas(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 6, 160);
    auto it = atlases_.find(pixelSize);
    if (it != atlases_.end()) return *it->second;
    auto a = std::make_unique<Atlas>();
    a->pixelSize = pixelSize;
    // Room for 224 glyphs: 512 squared leaves about 34 by 34 pixels for each, at sizes up to 36.
    a->dim = pixelSize <= 36 ? 512 : pixelSize <= 80 ? 1024 : 2048;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(a->dim) * static_cast<std::size_t>(a->dim), 0);
    if (!data_.empty()) {
        // Packing everything in one go lets a crowded range use rows that another leaves free.
        if (!packInBands(*a, pixels)) {
            stbtt_pack_context pc;
            if (stbtt_PackBegin(&pc, pixels.data(), a->dim, a->dim, 0, 1, nullptr)) {
                stbtt_PackFontRange(&pc, data_.data(), 0, static_cast<float>(pixelSize), kFirst, kCount, a->chars);
                stbtt_PackEnd(&pc);
            }
        }
        stbtt_fontinfo info;
        stbtt_InitFont(&info, data_.data(), 0);
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
        const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
        a->ascent = asc * scale;
        // desc is negative below the baseline, so subtracting it adds. The scale is pixelSize /
        // (asc - desc), so a font with no gap gets a line height of exactly pixelSize.
        a->lineHeight = (asc - desc + gap) * scale;
    }
    glGenTextures(1, &a->texture);
    glBindTexture(GL_TEXTURE_2D, a->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, a->dim, a->dim, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    // There is a single level, and GL's default minifying filter would want mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Taken before the move empties a; the atlas itself stays where it is on the heap.
    const Atlas& ref = *a;
    atlases_[pixelSize] = std::move(a);
    return ref;
}

GLuint Font::texture(const Atlas& a) const { return a.texture; }
float Font::ascent(const Atlas& a) const { return a.ascent; }
float Font::lineHeight(const Atlas& a) const { return a.lineHeight; }

// 'é' (233) gives 201; anything outside the baked range, such as a line break or U+FFFD, gives the
// slot of '?', 31.
static unsigned glyphIndex(unsigned cp) { return cp >= kFirst && cp < kFirst + kCount ? cp - kFirst : '?' - kFirst; }

float Font::advance(const Atlas& a, unsigned codepoint) const {
    if (data_.empty()) return 0.f;
    return a.chars[glyphIndex(codepoint)].xadvance;
}

// A space returns false because there is nothing to draw, yet x has moved on, so the caller must
// keep the new x either way.
bool Font::quad(const Atlas& a, unsigned codepoint, float& x, float baseline, GlyphQuad& out) const {
    if (data_.empty()) return false;
    stbtt_aligned_quad q;
    float y = baseline;
    stbtt_GetPackedQuad(a.chars, a.dim, a.dim, static_cast<int>(glyphIndex(codepoint)), &x, &y, &q, 0);
    out = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1};
    return codepoint != ' ';
}

std::vector<unsigned> decodeUtf8(const std::string& text) {
    std::vector<unsigned> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The last continuation byte must lie inside the text: a lone C3 at the end (extra 1)
        // becomes U+FFFD. The added 1 lets a plain ASCII byte through at the last position.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        unsigned cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            // Each continuation byte brings six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 =
            // 233, 'é'.
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so C3 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace desktop
