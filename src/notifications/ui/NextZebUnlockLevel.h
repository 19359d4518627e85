// The text that tells at which level the next Zeb can move into the town,
// which the town-value and Zeb-count dialogs and the interface's common
// helpers show.
#pragma once

#include "qf/String.h"

namespace qf::app {

// "STRING_LEVEL_NUM" with the level at which the town takes its next Zeb,
// or the text saying the town is full (also without a save or lot data).
String GetNextZebUnlockLevelString();

} // namespace qf::app
