// The game definitions and data tables that exist, created in the game's
// loading order: the application, the save's crash-test child and its fuzz
// target share this one order, so the save always opens over the same tables.
#pragma once

namespace qf::app {

// Creates each table that does not exist yet, reading what "/published" and
// "/updates" hold (a missing file leaves that table empty). Call before the
// save game opens: its repairs read these tables.
void CreateGameDefinitions();
// The two halves of CreateGameDefinitions, for a loader that builds them at
// two moments: the services, locations, appearance databases, actions,
// object types, relationship, surface and chat tables; then the data
// singletons that read them.
void CreateGameDefinitionsFirstPart();
void CreateGameDefinitionsSecondPart();

// Gives the definitions their answers from the save game and the data tables
// above them (the current save's level, the level table's prices), and the
// string helper its weekday names; called by CreateGameDefinitions.
void InstallDefinitionServices();

} // namespace qf::app
