#pragma once

#include <functional>
#include <string>

#include "platform/ui/selectable.h"

namespace platform {

/// A pressable panel. It clicks when the pointer is pressed and released over it while it is
/// shown and interactable; its caption, if any, is a child Label.
class Button : public Selectable {
  public:
    std::function<void()> onClick;
    /// What onClick does, in words, for state dumps ("GameController.Restart").
    std::string handlerName;

    const char* Kind() const override { return "Button"; }
};

}  // namespace platform
