// The saves the game tests start from, written into a root's save folder
// before the game starts there: the published new game in the existence
// state the test begins at, written as the game writes it. A fresh root
// starts with the town-map intro and the first Zeb's creation; the tests
// about the lot start from the game that the creation screen's accept leaves
// ("GameRunning"), as the player finds it from then on.
#pragma once

#include <string>

namespace zt {

// Writes the new game of `published` (the folder holding the template) into
// `documents`'s "savegames" with the existence named `existence` (a value
// name of the save's enum, "GameRunning" or "MAZCreate", or "GameRunningQuiet"
// for a running game that holds the tutorial off the lot, or
// "GameRunningPastTutorial" for one whose tutorial goals are done, or
// "GameRunningTownOpen" for a quiet one whose town map is open, or
// "GameRunningTownHouse" for that one past the tutorial with a built empty
// house), made over the
// game's definitions as the game makes a new game. The seeding program
// writes it in a process of its own, so that nothing of the game is mounted
// or loaded in the caller. False when no save was written.
bool WriteSeededSave(const std::string& published, const std::string& documents, const char* existence);

// The game as the first Zeb's accept leaves it, in the program's root `root`
// (its documents below "documents").
bool SeedRunningGame(const std::string& published, const std::string& root);
// The same with nothing of the tutorial coming over the lot on its own (the
// next goals a day away, the failed walk's explanation seen), for a test
// whose input must reach the lot itself.
bool SeedQuietRunningGame(const std::string& published, const std::string& root);
// The game with the tutorial's goals behind the player: the first goal that
// comes is one of the town's or the family's, which offer quick completion.
bool SeedRunningGamePastTutorial(const std::string& published, const std::string& root);
// The quiet running game with the town map's first tutorial goals (a Zeb
// added to the town, the first workplace) done, for a test whose taps must
// reach the town map's buildings without a goal's notice sliding over them.
bool SeedQuietRunningGameWithTownOpen(const std::string& published, const std::string& root);
// The same past the tutorial (the HUD's way to the town map open too), with
// the town's first house of another household built and empty, whose tap on
// the town map offers the house's options.
bool SeedQuietRunningGameWithEmptyHouse(const std::string& published, const std::string& root);
// The quiet running game with the town open and the salon built, whose tap
// on the town map opens the salon's stage.
bool SeedQuietRunningGameWithSalon(const std::string& published, const std::string& root);

} // namespace zt
