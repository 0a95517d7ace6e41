/*
 * Fills a registry with the platform's widgets, renderer, camera, light and audio source, giving
 * content the string names that lead to their fields and methods. The describing lambdas run at
 * once inside add, each chaining member pointers onto one Describe object. Physics, tween, sky and
 * animation types follow at the end through functions of their own, behind the same guard. The
 * string is the name content uses, and in a few places it differs from the C++ member's name.
 */
#include "platform/registry/EngineTypes.h"

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/registry/Registry.h"
#include "platform/render/Render.h"
#include "platform/sky/DayNightCycle.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Widgets.h"

namespace sk {

void registerEngineTypes(Registry& r) {
    // Text stands for the whole group. Without this return a second call would append SetActive
    // once more and then throw std::logic_error at Canvas, whose name would be taken.
    if (r.registeredAlready("Text", "engine")) return;
    // Bound calls can switch objects on and off: {"component": "SceneObject", "method": "SetActive"}.
    r.addObjectMethod("SetActive", ArgKind::Bool, [](SceneObject& target, const CallArg& arg) {
        // get_if gives null when the argument is not a bool, and the object is then switched on. A
        // call with "arg": null loads as an empty argument and so activates its target; it takes
        // an explicit false to deactivate it.
        const bool* on = std::get_if<bool>(&arg);
        target.setActive(on ? *on : true);
    });
    r.add<Canvas>("Canvas", [](Describe<Canvas>& d) { d.field("sortingOrder", &Canvas::sortingOrder); });
    r.add<RectTransform>("RectTransform", [](Describe<RectTransform>& d) {
        d.field("anchorMin", &RectTransform::anchorMin)
            .field("anchorMax", &RectTransform::anchorMax)
            .field("pivot", &RectTransform::pivot)
            .field("anchoredPosition", &RectTransform::anchoredPosition)
            .field("sizeDelta", &RectTransform::sizeDelta);
    });
    r.add<Text>("Text", [](Describe<Text>& d) {
        d.field("text", &Text::text).field("color", &Text::color).field("fontSize", &Text::fontSize)
            .field("alignment", &Text::alignment);
    });
    r.add<Image>("Image", [](Describe<Image>& d) {
        d.field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fillAmount)
            .field("raycastTarget", &Image::raycastTarget);
    });
    r.add<Button>("Button", [](Describe<Button>& d) {
        d.field("interactable", &Button::interactable).field("selected", &Button::selected).field("onClick", &Button::onClick)
            .method("Press", &Button::press);
    });
    // The content name and the member differ here: "value" is stored in initialValue.
    r.add<Slider>("Slider", [](Describe<Slider>& d) {
        d.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue)
            .field("wholeNumbers", &Slider::wholeNumbers).field("interactable", &Slider::interactable)
            .field("value", &Slider::initialValue).field("onValueChanged", &Slider::onValueChanged);
    });
    r.add<ScrollRect>("ScrollRect", [](Describe<ScrollRect>& d) { d.field("horizontal", &ScrollRect::horizontal); });
    r.add<MeshRenderer>("MeshRenderer", [](Describe<MeshRenderer>& d) {
        d.field("mesh", &MeshRenderer::mesh).field("size", &MeshRenderer::size).field("color", &MeshRenderer::color)
            .field("texture", &MeshRenderer::texture).field("transparent", &MeshRenderer::transparent)
            .field("castShadows", &MeshRenderer::castShadows).field("cullDistance", &MeshRenderer::cullDistance)
            .field("outline", &MeshRenderer::outline).field("taper", &MeshRenderer::taper);
    });
    r.add<Camera>("Camera", [](Describe<Camera>& d) {
        d.field("fieldOfView", &Camera::fieldOfView).field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip).field("depth", &Camera::depth)
            .field("backgroundColor", &Camera::backgroundColor);
    });
    // Content says "kind" where the member is called type.
    r.add<Light>("Light", [](Describe<Light>& d) {
        d.field("kind", &Light::type).field("color", &Light::color).field("intensity", &Light::intensity)
            .field("range", &Light::range).field("spotAngle", &Light::spotAngle).field("shadows", &Light::shadows);
    });
    // Likewise "outputAudioMixerGroup" leads to the member outputGroup.
    r.add<AudioSource>("AudioSource", [](Describe<AudioSource>& d) {
        d.field("clip", &AudioSource::clip).field("volume", &AudioSource::volume).field("pitch", &AudioSource::pitch)
            .field("loop", &AudioSource::loop).field("playOnAwake", &AudioSource::playOnAwake)
            .field("mute", &AudioSource::mute).field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
            .field("outputAudioMixerGroup", &AudioSource::outputGroup)
            .method("Play", &AudioSource::play).method("Stop", &AudioSource::stop);
    });
    // These add to the same registry, so a class name they use must differ from the ones above, or
    // begin throws.
    registerPhysicsTypes(r);
    registerTweenTypes(r);
    registerSkyTypes(r);
    registerAnimationTypes(r);
}

} // namespace sk
