#pragma once
// The interface's pictures, drawn from shapes rather than read from image files: the named
// icons, the rounded panel that buttons and panels stretch over any size, and a solid block
// for plain rects. All are coverage masks (white where the shape is) rasterised once into one
// atlas, so an Image's colour tints them and a whole canvas batches into few draw calls.
#include <string_view>
#include <vector>

namespace desktop {

// How an Image's sprite name is drawn.
enum class SpriteKind {
    Plain,    // empty or unknown name: a flat rect of the Image's colour
    Rounded,  // a rounded panel filling the rect
    Select,   // a thumbnail backing: rounded panel with an orange frame
    Unselect, // a thumbnail backing: rounded dark panel with a thin grey frame
    Icon,     // a picture kept square and centred in the rect
    Promo,    // "promo/<game>/<view>": a promotion picture of one of our own games
};
SpriteKind spriteKind(std::string_view name);

// The games our cross-promotion pictures advertise: their look. A picture "promo/<key>/title"
// shows the name beside the game's icon; "promo/<key>/1" to "/3" show the icon, a star and a
// play sign on the game's colours.
struct PromoGame {
    std::string_view key, name;
    int top, bottom, accent; // 0xRRGGBB
    std::string_view icon;   // an icon sprite
};
// The game of a promotion picture's name and its view ("title", "1", ...); null for none.
const PromoGame* promoGame(std::string_view sprite, std::string_view* view = nullptr);

struct SpriteUv {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class SpriteAtlas {
public:
    static constexpr int kCell = 128;
    // The rounded panel's cell, in texels: the shape's edge lies kPad inside the cell, its
    // corners have radius kRadius, and between the corners runs kStraight of straight edge.
    // Stretching the straight run and scaling the corners draws a rounded rect of any size.
    static constexpr int kPad = 6, kRadius = 48, kStraight = 16;

    SpriteAtlas(); // rasterises every cell
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char>& pixels() const { return pixels_; }

    // The icon of that name, or null.
    const SpriteUv* icon(std::string_view name) const;
    // A texture coordinate inside the solid block.
    float solidU() const, solidV() const;
    // Atlas coordinates of a texel offset within the rounded panel's cell.
    float roundedU(float texel) const;
    float roundedV(float texel) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> pixels_;
    struct Named {
        std::string_view name;
        SpriteUv uv;
    };
    std::vector<Named> icons_;
    int solidCell_ = 0, roundedCell_ = 0;
    float cellU(int cell, float texel) const;
    float cellV(int cell, float texel) const;
};

} // namespace desktop
