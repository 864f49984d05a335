#pragma once

#include "platform/scene/component.h"
#include "platform/ui/input_field.h"

/// A translated hint over an input field, shown like a placeholder: while the field is empty
/// and not being typed in. (The field's own placeholder is a fixed text; the hint is a label,
/// so it follows the language.)
class InputHint : public platform::Component {
  public:
    /// Set in the scene.
    platform::InputField* field = nullptr;
    platform::Widget* hint = nullptr;

    void Update() override;
};
