// What the character-creation screen's accept and delete decide and write on
// the save alone: the checks that keep a Zeb from being deleted, whether the
// save can pay for a new Zeb, and what an accepted Zeb writes into its record
// and the save. The screen asks and shows; these read and write.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class SaveGame;
class ZebRecord;

class MAZFlowRules {
public:
    // The reason given when a new Zeb's cost is spent from the player's money.
    static const wchar_t* const kAddZebReason;

    // What the player chose on the screen, apart from the appearance, which
    // the editor writes itself.
    struct AcceptedZeb {
        String m_FirstName;
        String m_LastName;
        // False in the clothes-only mode, whose names stay as stored.
        bool m_WriteNames = true;
        // The accepted look is an infant's.
        bool m_Infant = false;
        int m_CostZebcoins = 0;
        int m_CostLifestylePoints = 0;
    };

    // The text id of the first check that keeps the Zeb from being deleted,
    // in the order the player is told them; empty when it may go.
    static Symbol GetRemoveZebRefusal(SaveGame& save, const ZebRecord& zeb);

    // Whether the save holds the cost in both currencies at once (a cost of
    // 0 or less in one currency asks nothing of it).
    static bool CanPayZebCost(const SaveGame& save, int zebcoins, int lifestylePoints);

    // The accepted Zeb's names (unless kept), its last update, the game's
    // existence, the infant and baby-construction marks and the cost.
    static void WriteAcceptedZeb(SaveGame& save, ZebRecord& zeb, const AcceptedZeb& accepted);
};

} // namespace qf::app
