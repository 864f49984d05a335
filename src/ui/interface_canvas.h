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
    /// Whether the pointer's current press began on an interface raycast target (a button, a
    /// screen): that press, its moves and its release then belong to the interface alone, so a
    /// click never reaches the cube under it. Set at each press, cleared at its release.
    bool pressOnInterface = false;

    void Awake() override { RegisterInstance(this); }
    /// The interface's canvas, when the scene has one.
    static platform::Canvas* CurrentCanvas() { return Instance ? &Instance->canvas : nullptr; }
};
