/*
 * Tracks the current HUD; a late unregister leaves a newer one in place.
 */
#include "core/hud.h"

Hud::~Hud() {
    Unregister(this);
}

void Hud::Register(Hud* hud) {
    current_ = hud;
}

void Hud::Unregister(const Hud* hud) {
    if (current_ == hud) current_ = nullptr;
}
