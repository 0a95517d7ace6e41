/*
 * Polls each frame and turns a confirm press into a click.
 */
#include "play/ConfirmKey.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Widgets.h"

void ConfirmKey::describe(sk::Describe<ConfirmKey>&) {}

void ConfirmKey::onUpdate() {
    sk::Button* button = object().getComponent<sk::Button>();
    // Checked before takePress, so a button that cannot be clicked does not use up the press.
    if (!button || !button->canBeClicked()) return;
    if (runtime().input().takePress(sk::Action::Confirm)) button->click();
}
