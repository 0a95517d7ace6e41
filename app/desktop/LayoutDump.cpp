/*
 * Writes a scene's interface as one JSON document: the window's size, scale, safe area and
 * reserved areas, then an entry for each widget the tree walk reports, leaving out canvases and
 * objects without a RectTransform. The text is built up in memory, with small helpers turning
 * names, rectangles and parent chains into JSON, and goes to disk in a single write at the end.
 * Optional keys appear only where they apply, so a reader must allow for their absence.
 */
#include "LayoutDump.h"

#include "UiLayout.h"
#include "UiSprites.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace desktop {

namespace {

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string rectJson(const PixelRect& r) {
    std::ostringstream o;
    o << "[" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "]";
    return o.str();
}

// Recurses to the root first, so names come out root to leaf, as in /Canvas/Panel/Gas. Siblings
// with the same name get the same path.
std::string pathOf(const sk::SceneObject& o) {
    return o.parent() ? pathOf(*o.parent()) + "/" + o.name : "/" + o.name;
}

} // namespace

bool writeLayout(const sk::Scene& scene, int width, int height, const std::string& file, std::string& error) {
    const UiScreen screen = UiScreen::window(width, height);
    std::ostringstream o;
    o << "{\"width\": " << width << ", \"height\": " << height << ", \"scale\": " << screen.scale()
      << ", \"safe\": " << rectJson(screen.safeArea()) << ", \"ads\": [";
    bool first = true;
    for (const PixelRect& r : UiScreen::reservedAreas()) {
        o << (first ? "" : ", ") << rectJson(r);
        first = false;
    }
    o << "],\n\"widgets\": [\n";
    // Both lists share this flag; without the reset, the first widget would follow a stray comma
    // whenever an area was reserved.
    first = true;
    walkInterface(
        scene, screen,
        [&](const UiNode& n) {
            const sk::SceneObject& w = *n.object;
            if (!w.getComponent<sk::RectTransform>() || w.getComponent<sk::Canvas>()) return;
            o << (first ? "" : ",\n") << "{\"path\": " << quoted(pathOf(w)) << ", \"shown\": " << (w.activeInHierarchy() ? "true" : "false")
              << ", \"rect\": " << rectJson(n.rect);
            first = false;
            // A widget of a fixed size (not stretched between anchors) and its size in canvas units.
            if (const auto* rt = w.getComponent<sk::RectTransform>(); rt->anchorMin == rt->anchorMax)
                o << ", \"size\": [" << rt->sizeDelta.x << ", " << rt->sizeDelta.y << "], \"zoom\": " << n.scale;
            for (const sk::SceneObject* p = &w; p; p = p->parent())
                if (p->tag == kAdSlotTag) {
                    o << ", \"ad\": true"; // our own ad placement, laid out over the whole window
                    break;
                }
            if (const auto* b = w.getComponent<sk::Button>()) o << ", \"button\": " << (b->interactable ? "\"on\"" : "\"off\"");
            if (const auto* t = w.getComponent<sk::Text>()) o << ", \"text\": " << quoted(t->plainText()) << ", \"fontSize\": " << t->fontSize;
            if (const auto* i = w.getComponent<sk::Image>()) o << ", \"sprite\": " << quoted(i->sprite);
            const glm::quat& q = w.localRotation();
            // Twice atan2(z, w) is the angle about z in radians, written in degrees: z = w =
            // 0.7071 gives 90. Turns of 0.0001 radians or less are left out.
            if (const float turn = 2.f * std::atan2(q.z, q.w); std::abs(turn) > 1e-4f) o << ", \"turn\": " << turn * 57.29578f;
            o << "}";
        },
        true);
    o << "\n]}\n";
    std::ofstream out(file, std::ios::binary);
    if (!out || !(out << o.str())) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

} // namespace desktop
