/*
 * Builds a scene of its own with a wheel in it and turns pointer drags into a steering angle. Each
 * update finds the game's control object, decides whether the wheel shows, hides or restores the
 * game's Left and Right buttons, lets a loose wheel run back to zero and records the rim's centre
 * and radius in window pixels. Presses and moves are measured against that recorded circle, so a
 * press is refused until an update has shown the wheel. The angle stays within plus or minus
 * kMaxTurn, and the steering value is read from it.
 */
#include "SteeringWheel.h"

#include "UiLayout.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/MobileControls.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

constexpr float kPi = 3.14159265f;

sk::SceneObject* widget(sk::Scene& scene, const char* name, sk::SceneObject* parent, glm::vec2 pos, glm::vec2 size,
                        const char* sprite, sk::Color color, glm::vec2 anchor = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f}) {
    auto* o = scene.createObject(name, parent);
    auto* r = o->addComponent<sk::RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    auto* image = o->addComponent<sk::Image>();
    if (sprite) image->sprite = sprite;
    image->color = color;
    return o;
}

float angleOf(glm::vec2 v) { return std::atan2(v.y, v.x); }

} // namespace

SteeringWheel::SteeringWheel(sk::Runtime& runtime) : scene_(runtime) {
    auto* canvas = scene_.createObject("WheelCanvas");
    canvas->addComponent<sk::Canvas>()->sortingOrder = 10;
    // Where the < and > buttons sit: the bottom left corner, above the window's edge.
    const sk::Color slate{0x1b / 255.f, 0x22 / 255.f, 0x30 / 255.f, 0.85f}, grey{0.85f, 0.88f, 0.92f, 1.f};
    const sk::Color accent{0.953f, 0.604f, 0.118f, 1.f};
    rim_ = widget(scene_, "Rim", canvas, {145.f, 95.f}, {150.f, 150.f}, "disc", grey, {0.f, 0.f});
    widget(scene_, "Hole", rim_, {0.f, 0.f}, {118.f, 118.f}, "disc", slate);
    // Only the parts kept in turning_ are rotated by update; the rim, hole and hub are discs,
    // whose turning would not show.
    turning_.push_back(widget(scene_, "Spoke", rim_, {0.f, 0.f}, {120.f, 12.f}, nullptr, grey));
    // The pivot on its top edge hangs this spoke from the hub's centre and makes it turn about
    // that point. The mark does the same at a distance: 16 units high with a pivot of -3.7, it
    // starts 59.2 units out, just past the hole's radius of 59, and ends at 75.2, by the rim's
    // edge.
    turning_.push_back(widget(scene_, "LowerSpoke", rim_, {0.f, 0.f}, {14.f, 58.f}, nullptr, grey, {0.5f, 0.5f}, {0.5f, 1.f}));
    widget(scene_, "Hub", rim_, {0.f, 0.f}, {34.f, 34.f}, "disc", grey);
    // The top of the wheel, marked in the accent so its turn reads at a glance.
    turning_.push_back(widget(scene_, "Mark", rim_, {0.f, 0.f}, {12.f, 16.f}, nullptr, accent, {0.5f, 0.5f}, {0.5f, -3.7f}));
    // Collects every image with its starting alpha at the same index, so that update can multiply
    // the original value and the fade does not compound from frame to frame.
    std::vector<sk::SceneObject*> stack{canvas};
    while (!stack.empty()) {
        sk::SceneObject* o = stack.back();
        stack.pop_back();
        if (auto* image = o->getComponent<sk::Image>()) {
            images_.push_back(image);
            baseAlpha_.push_back(image->color.a);
        }
        for (const auto& ch : o->children()) stack.push_back(ch.get());
    }
}

// Depth-first search that stops at the first object with a matching component. The old reference
// is cleared first, so it stays empty when nothing matches.
void SteeringWheel::findControls(const sk::Scene& scene) {
    controls_ = {};
    std::vector<sk::SceneObject*> stack;
    for (const auto& r : scene.roots()) stack.push_back(r.get());
    while (!stack.empty()) {
        sk::SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components())
            if (c->className() == "MobileControls") {
                controls_ = sk::refTo(o);
                return;
            }
        for (const auto& ch : o->children()) stack.push_back(ch.get());
    }
}

void SteeringWheel::update(sk::Runtime& runtime, float dt, int width, int height) {
    const sk::Scene& game = runtime.scene();
    // The counter runs only while there is no reference, so the tree is walked on one call in 30
    // instead of on each.
    if (!controls_ && --searchWait_ <= 0) {
        findControls(game);
        searchWait_ = 30; // a scene without driving controls is looked at twice a second
    }
    const sk::SceneObject* controls = controls_.get();
    const bool wanted = sk::MobileControls::controlMode == sk::MobileControls::SteeringWheel;
    shown_ = wanted && controls && controls->activeInHierarchy();

    // The < and > buttons give way to the wheel, and come back with another choice.
    if (wanted && controls && hiddenButtons_.empty()) {
        // Only buttons that are active now are hidden and remembered, so restoring them does not
        // switch on one that the game had turned off itself.
        for (const auto& ch : controls->children())
            if ((ch->name == "Left" || ch->name == "Right") && ch->activeSelf()) {
                ch->setActive(false);
                hiddenButtons_.push_back(sk::refTo(ch.get()));
            }
    } else if (!wanted && !hiddenButtons_.empty()) {
        for (const auto& b : hiddenButtons_) sk::setActive(b, true);
        hiddenButtons_.clear();
    }
    // An empty list is what allows hiding, so dropping these references lets the next controls
    // found have their buttons hidden too.
    if (!controls) hiddenButtons_.clear();
    if (!shown_) {
        // Losing the wheel in mid-drag also drops the grip and the angle, so steer() does not keep
        // the last turn.
        held_ = false;
        angle_ = 0.f;
        return;
    }
    if (!held_) {
        // At 60 frames a second this is 0.1 radian a frame. The min makes the last step land on
        // zero instead of swinging past it.
        const float back = std::min(std::abs(angle_), kCentringPerSecond * dt);
        angle_ -= std::copysign(back, angle_);
    }
    const glm::quat turn = glm::angleAxis(angle_, glm::vec3(0.f, 0.f, 1.f));
    for (sk::SceneObject* o : turning_) o->setLocalRotation(turn);
    for (std::size_t i = 0; i < images_.size(); ++i) images_[i]->color.a = baseAlpha_[i] * alpha_;
    // Where the rim is in window pixels, for the presses.
    walkInterface(scene_, UiScreen{static_cast<float>(width), static_cast<float>(height)}, [&](const UiNode& n) {
        // In a 1280 x 720 window the rim's centre comes out at (145, 625) with a radius of 75.
        if (n.object != rim_) return;
        centre_ = {n.rect.x + n.rect.width * 0.5f, n.rect.y + n.rect.height * 0.5f};
        radius_ = n.rect.width * 0.5f;
    });
}

bool SteeringWheel::press(glm::vec2 px) {
    if (!shown_ || radius_ <= 0.f || glm::length(px - centre_) > radius_) return false;
    held_ = true;
    grabAt_ = px;
    grabAngle_ = angle_;
    return true;
}

void SteeringWheel::move(glm::vec2 px) {
    if (!held_) return;
    // Taken at the hub, the wheel turns from where the drag first leaves it.
    if (glm::length(grabAt_ - centre_) < radius_ * 0.25f) {
        // The distance tested is the grip's, not the pointer's: the first move outside a quarter
        // of the radius only takes a new grip, and the one after it turns the wheel.
        grabAt_ = px;
        grabAngle_ = angle_;
        return;
    }
    angle_ = turned(grabAngle_, centre_, grabAt_, px);
    // Past full lock the grip slides round the rim: turning back answers at once.
    if (std::abs(angle_) >= kMaxTurn) {
        grabAt_ = px;
        grabAngle_ = angle_;
    }
}

// Dragging from the right of the centre to straight above it adds a quarter turn, about 1.57,
// which steer() reports as roughly -0.67, to the left.
float SteeringWheel::turned(float start, glm::vec2 centre, glm::vec2 from, glm::vec2 to) {
    // Window pixels run downwards: flip y so that anticlockwise on screen is positive.
    const glm::vec2 a{from.x - centre.x, centre.y - from.y}, b{to.x - centre.x, centre.y - to.y};
    // Within a pixel of the centre a point has no usable direction, so the angle is left as it
    // was.
    if (glm::length(a) < 1.f || glm::length(b) < 1.f) return start;
    // atan2 jumps by a full turn at the left of the circle: going from 170 to -170 degrees gives
    // -340, which the loops below bring back to 20.
    float delta = angleOf(b) - angleOf(a);
    while (delta > kPi) delta -= 2.f * kPi;
    while (delta < -kPi) delta += 2.f * kPi;
    return std::clamp(start + delta, -kMaxTurn, kMaxTurn);
}

} // namespace desktop
