// A save game for tests of the tables below the save game: an empty object
// database whose root holds an empty "player_data".
#pragma once

#include "save/ISaveGame.h"

namespace qf::app {

class TestSaveGame : public ISaveGame {
public:
    TestSaveGame() { GetPlayerData(); }

    serialization::Database& GetDatabase() override { return m_Database; }

private:
    serialization::Database m_Database;
};

} // namespace qf::app
