#pragma once
// Interface widgets as data. The windowed app draws them; scenarios press and move them.
#include "platform/core/CallbackList.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>
#include <array>
#include <string_view>

namespace sk {

using Color = glm::vec4;

// Reference size of the interface; rects scale to the window from it.
inline constexpr float kCanvasWidth = 1280.f;
inline constexpr float kCanvasHeight = 720.f;

// A canvas marks the root of an interface tree.
class Canvas : public Component {
public:
    int sortingOrder = 0;
};

// Placement of a widget inside its parent's rect, the usual anchor model.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.f};
    glm::vec2 sizeDelta{100.f, 100.f};

    struct Rect {
        float x = 0, y = 0, width = 0, height = 0; // canvas units, origin bottom left
        bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    };
    // Rect in canvas units, resolved through parent RectTransforms up to the canvas, whose own
    // rect is `canvas` units wide and high (the reference size, or wider or taller where the
    // window's aspect differs, so that anchors keep their edges).
    Rect canvasRect(glm::vec2 canvas = {kCanvasWidth, kCanvasHeight}) const;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
// The names content writes its values with (index = value).
constexpr std::array<std::string_view, 9> enumNames(TextAnchor) { return {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"}; }

class Text : public Component {
public:
    std::string text;           // may hold colour tags: <color=#ff0000>red</color>
    Color color{1.f};
    int fontSize = 28;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // The text without its colour tags.
    std::string plainText() const;
};

// Sets the text of a label that may be gone (then nothing happens).
inline void setText(const Ref<Text>& label, const std::string& s) {
    if (Text* t = label.get()) t->text = s;
}

class Image : public Component {
public:
    std::string sprite; // named sprite; empty draws a plain quad
    Color color{1.f};
    float fillAmount = 1.f;
    bool raycastTarget = true;
};

class Button : public Component {
public:
    bool interactable = true;
    CallbackList onClick;
    Color normalColor{1.f}, pressedColor{0.78f, 0.78f, 0.78f, 1.f}, disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // A click as a player makes it: does nothing unless the button is shown and interactable.
    // Returns whether it was taken.
    bool click();
    bool canBeClicked() const;
    bool pressed = false; // drawn pressed while held
    // The chosen one of a row of choices: not pressable (interactable is false), but drawn
    // bright and framed instead of greyed.
    bool selected = false;
    // While locked for a known time: when it unlocks, in the run's real seconds (Time::realtime).
    // The window shows the seconds left on the button; 0 for no known time.
    double unlocksAt = 0.0;
    void press() { click(); }
};

class Slider : public Component {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    bool interactable = true;
    float value() const { return value_; }
    // Sets the value clamped to [min, max]; listeners run when it changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    int addListener(std::function<void(float)> f) {
        listeners_.push_back({++lastId_, std::move(f)});
        return lastId_;
    }
    void removeAllListeners() { listeners_.clear(); }
    CallbackList onValueChanged; // calls bound in content (run after the listeners)
    float initialValue = 0.f;    // the value set in content, applied when the slider is created
    // (unless code set a value before then: a settings screen may fill its sliders while hidden)
    void onCreate() override {
        if (!valueSet_) setValueWithoutNotify(initialValue);
    }

private:
    float clampValue(float v) const;
    float value_ = 0.f;
    bool valueSet_ = false;
    std::vector<std::pair<int, std::function<void(float)>>> listeners_;
    int lastId_ = 0;
};

class ScrollRect : public Component {
public:
    bool horizontal = true;
    float horizontalNormalizedPosition() const { return position_; }
    void setHorizontalNormalizedPosition(float v) { position_ = v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

private:
    float position_ = 0.f;
};

// The immediate-mode GUI pass: textures drawn in screen pixels, origin top left.
struct GuiDraw {
    float x = 0, y = 0, width = 0, height = 0;
    std::string texture;
};

class Gui {
public:
    void drawTexture(float x, float y, float width, float height, const std::string& texture) {
        draws_.push_back({x, y, width, height, texture});
    }
    const std::vector<GuiDraw>& draws() const { return draws_; }
    void clear() { draws_.clear(); }

private:
    std::vector<GuiDraw> draws_;
};

} // namespace sk
