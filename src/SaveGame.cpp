// The save game's life cycle.
#include "SaveGame.h"

#include "generic/SafeSaveFile.h"
#include "qf/Path.h"

namespace qf::app {

// Gives each new save its own database, and shares one save file object, built on the first
// request, across the process.
SaveGame::SaveGame() : m_Database(std::make_shared<serialization::Database>()) {}

SaveGame::~SaveGame() = default;

generic::SafeSaveFile& SaveGame::GetSafeSaveFile()
{
    static generic::SafeSaveFile s_SaveGameFile(Path::Join("/savegames", "savegame.ssf"));
    return s_SaveGameFile;
}

} // namespace qf::app
