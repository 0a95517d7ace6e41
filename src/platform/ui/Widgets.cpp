/*
 * Resolves where widgets sit on the canvas and how they take input. Placement is worked out afresh
 * at each call by walking up the parents, so a moved parent needs no update here. A button passes
 * a click to its callbacks only while it can be clicked; a slider puts each new value through one
 * clamp before storing it and telling its listeners.
 */
#include "platform/ui/Widgets.h"

#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace sk {

RectTransform::Rect RectTransform::canvasRect(glm::vec2 canvas) const {
    Rect parentRect{0.f, 0.f, canvas.x, canvas.y};
    const SceneObject* p = object().parent();
    if (p && !p->getComponent<Canvas>()) {
        if (const auto* prt = p->getComponent<RectTransform>()) parentRect = prt->canvasRect(canvas);
    }
    // A layer the reference canvas's size, centred on the whole canvas, covers the whole canvas
    // at any aspect: its children anchor to the window's edges, not to a 16:9 box in the middle.
    if (parentRect.x == 0.f && parentRect.y == 0.f && parentRect.width == canvas.x && parentRect.height == canvas.y &&
        anchorMin == glm::vec2(0.5f) && anchorMax == glm::vec2(0.5f) && pivot == glm::vec2(0.5f) && anchoredPosition == glm::vec2(0.f) &&
        sizeDelta == glm::vec2(kCanvasWidth, kCanvasHeight))
        return parentRect;
    const float minX = parentRect.x + anchorMin.x * parentRect.width;
    const float maxX = parentRect.x + anchorMax.x * parentRect.width;
    const float minY = parentRect.y + anchorMin.y * parentRect.height;
    const float maxY = parentRect.y + anchorMax.y * parentRect.height;
    // sizeDelta adds to the span between the anchors: in a 1280-wide parent at x 0, anchors 0 and
    // 1 with sizeDelta -40 and pivot 0.5 give w = 1240, px = 640 and a left edge at 20.
    const float w = (maxX - minX) + sizeDelta.x;
    const float h = (maxY - minY) + sizeDelta.y;
    const float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    const float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    return Rect{px - pivot.x * w, py - pivot.y * h, w, h};
}

std::string Text::plainText() const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const auto close = text.find('>', i);
            const std::string_view tag = std::string_view(text).substr(i + 1, close == std::string::npos ? 0 : close - i - 1);
            // An unclosed or unknown tag stays as literal text, so "a < b" comes through whole.
            if (close != std::string::npos &&
                (tag.starts_with("color=") || tag == "/color" || tag == "b" || tag == "/b" || tag == "i" || tag == "/i" ||
                 tag.starts_with("size=") || tag == "/size")) {
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool Button::canBeClicked() const { return isActiveAndEnabled() && interactable; }

bool Button::click() {
    if (!canBeClicked()) return false;
    onClick.invoke();
    return true;
}

float Slider::clampValue(float v) const {
    // std::clamp needs ordered limits, so reversed ones are swapped.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo; // a damaged saved value
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    const float c = clampValue(v);
    // Set even when the value is unchanged, or onCreate would overwrite it with initialValue.
    valueSet_ = true;
    if (c == value_) return;
    value_ = c;
    // Iterates a copy, since a listener may add or remove listeners while it runs.
    const auto listeners = listeners_;
    for (const auto& [id, f] : listeners) f(value_);
    onValueChanged.invoke();
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    valueSet_ = true;
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero.
    return maxValue == minValue ? 0.f : (value_ - minValue) / (maxValue - minValue);
}

} // namespace sk
