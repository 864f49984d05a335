#include "online/name_updater.h"

// Whichever wakes first, the label ends up with the name: either the handler has it already,
// or its notification comes after this subscription.
void NameUpdater::Awake() {
    if (!Handler) return;
    ChangeNickName();
    subscription_ = Handler->UpdateNameEvent.Subscribe([this] { ChangeNickName(); });
}

void NameUpdater::OnDestroy() {
    subscription_.Reset();
}

void NameUpdater::ChangeNickName() {
    if (Handler && NickNameText) NickNameText->text = Handler->NickNameText;
}
