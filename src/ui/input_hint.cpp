/*
 * Sets the hint's visibility anew each frame from text and focus.
 */
#include "ui/input_hint.h"

void InputHint::Update() {
    if (field && hint) hint->SetActive(field->text.empty() && !field->Focused());
}
