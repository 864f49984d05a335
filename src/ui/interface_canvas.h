#pragma once

#include "platform/scene/single_instance.h"
#include "platform/ui/canvas.h"

/// The scene object that owns the interface: the canvas drawn over the board, and the
/// background canvas whose image colours the space behind it.
class InterfaceCanvas : public platform::Component,
                        public platform::SingleInstance<InterfaceCanvas> {
  public:
    platform::Canvas canvas;
    platform::Canvas background;

    void Awake() override { RegisterInstance(this); }
};
