/*
 * Passes a click on a list entry to its FlagDecider, then hides the flag panel.
 */
#include "online/flag_info.h"

#include "online/flag_decider.h"

void FlagInfo::ChangeFlag() {
    if (!FlagController) return;
    FlagController->SetFlagNumber(FlagNumber);
    if (FlagController->FlagPanel) FlagController->FlagPanel->SetActive(false);
}
