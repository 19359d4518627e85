// One save slot of the game: the save database, created from the new-game
// template or loaded from a save file, written as crash-safe generations,
// and read and changed through typed accessors.
#pragma once

#include "save/ISaveGame.h"

#include <memory>

namespace qf::app {

namespace generic {
class SafeSaveFile;
} // namespace generic

class SaveGame : public ISaveGame {
public:
    SaveGame();
    ~SaveGame() override;

    serialization::Database& GetDatabase() override { return *m_Database; }

    // The game's crash-safe save file in "/savegames".
    static generic::SafeSaveFile& GetSafeSaveFile();

private:
    std::shared_ptr<serialization::Database> m_Database;
};

} // namespace qf::app
