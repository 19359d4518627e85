// The saves the game tests start from, written into a root's save folder
// before the game starts there: the published new game in the existence
// state the test begins at, written as the game writes it. A fresh root
// starts with the town-map intro and the first Zeb's creation; the tests
// about the lot start from the game that the creation screen's accept leaves
// ("GameRunning"), as the player finds it from then on.
#pragma once

#include "savegame/SaveGame.h"

#include <string>

namespace zt {

// Writes the new game of `published` (the folder holding the template) into
// `documents`'s "savegames" with the existence `state`, made over the game's
// definitions as the game makes a new game. The save is made in a process of
// its own, forked here, since it mounts the file system that the game mounts
// later; the caller must not have threads of its own yet. False when no save
// was written.
bool WriteSeededSave(const std::string& published, const std::string& documents,
                     qf::app::SaveGame::ExistenceState state);

// The game as the first Zeb's accept leaves it, in the program's root `root`
// (its documents below "documents").
bool SeedRunningGame(const std::string& published, const std::string& root);

} // namespace zt
