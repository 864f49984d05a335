#include "core/hud.h"

namespace {

class SilentHud final : public Hud {
  public:
    void ShowScore(bool, const std::string&) override {}
    void ShowBestScore(bool, const std::string&) override {}
    void ShowTargetScore(const std::string&) override {}
    void ShowDragging(bool) override {}
    void ShowThrowCancel(bool) override {}
    void ShowDragHint(bool) override {}
    void OpenInfoPanel() override {}
    void ChangeGameColors() override {}
};

}  // namespace

Hud::~Hud() {
    Unregister(this);
}

Hud& Hud::Get() {
    static SilentHud silent;
    return current_ ? *current_ : silent;
}

void Hud::Register(Hud* hud) {
    current_ = hud;
}

void Hud::Unregister(const Hud* hud) {
    if (current_ == hud) current_ = nullptr;
}
