#pragma once

#include "screens/ui_controller.h"
#include "screens/win_popup.h"
#include "services/fire_base_remote.h"

namespace mf::test {

// The game's values that live for a process and survive scene loads, set back as a new
// process starts them: for a test that plays several runs' worth in one process.
inline void FreshProcess() {
    WinPopup::isWin = true;
    WinPopup::win_chains.clear();
    WinPopup::coin = 0;
    UIController::show_rate_in_day = false;
    FireBaseRemote::ResetProcessState();
}

}  // namespace mf::test
