// What actions ask of the save game, the data tables and the Zeb records,
// which all sit above the definitions: the game installs the answers at
// start-up. Until then the player level is 0, every lifestyle-point price is
// 0, no hobby is known and no Zeb has a save record.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class IZebObject;

// What a Zeb's save record says about its experience bonuses.
struct ActionZebStanding {
    // The record's map location is its home.
    bool m_AtHome = false;
    bool m_PlatinumMood = false;
};

struct ActionServices {
    // The player's level in the current save.
    int (*m_GetPlayerLevel)() = nullptr;
    // The lifestyle-point price of skipping whole hours.
    int (*m_GetLPCostForHours)(unsigned hours) = nullptr;
    // Whether the career data defines a hobby of that id.
    bool (*m_IsHobby)(const Symbol& id) = nullptr;
    // The standing of the Zeb's save record; false when it has none.
    bool (*m_GetZebStanding)(const IZebObject& zeb, ActionZebStanding& out) = nullptr;
};

// Replaces every answer; a default-made set restores the defaults.
void InstallActionServices(const ActionServices& services);
const ActionServices& GetActionServices();

} // namespace qf::app
