// The save game the alarms record into: the layer host's, while it is loaded.
#pragma once

#include <memory>

namespace qf::app {

class SaveGame;

// Null without a layer host or a loaded save game.
std::shared_ptr<SaveGame> GetAlarmSaveGame();

} // namespace qf::app
