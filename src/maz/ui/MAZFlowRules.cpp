// The delete checks, the cost check and the accepted Zeb's writes.
#include "maz/ui/MAZFlowRules.h"

#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

// Answers questions about a save and writes an accepted Zeb into it, holding no state of its own
// beyond the reason text. A delete refusal comes from a chain of early returns, so the order of
// the checks decides which reason wins. The write does not look at the balance itself, so the
// caller has to ask about the cost first.
const wchar_t* const MAZFlowRules::kAddZebReason = L"Add Zeb";

Symbol MAZFlowRules::GetRemoveZebRefusal(SaveGame& save, const ZebRecord& zeb)
{
    const Symbol location = zeb.GetMapLocation();
    if (zeb.IsOnlyParent())
        return Symbol("STRING_DELETE_ZEB_PARENT");
    // The last adult of a lot would leave its children, or the baby being
    // made there, with nobody.
    const bool lastAdultThere = zeb.IsAdult() && save.GetAdultCountAtHouse(location) == 1;
    // The location is where the Zeb stands on the map, not its home, so an adult alone on another
    // lot counts as the last one there.
    if (lastAdultThere && save.IsChildAtHouse(location, true))
        return Symbol("STRING_DELETE_ZEB_BABYSITTER");
    if (lastAdultThere && location == save.GetBuildings().GetBabyConstructionHouse())
        return Symbol("STRING_DELETE_ZEB_BABYBUILDING");
    // Changing or browsing clothes is what brought the player here.
    const Symbol action = zeb.GetActiveAction();
    // An action of 0 means the Zeb is doing nothing, which passes.
    if (int(action) != 0 && action != Symbol(ACTION_CHANGECLOTHES) && action != Symbol(ACTION_BROWSECLOTHES))
        return Symbol("STRING_DELETE_ZEB_BUSY");
    if (save.GetTownmapZebCount() == 1)
        return Symbol("STRING_DELETE_ZEB_LONELY");
    if (!save.IsTutorialGoalCompleted(Symbol(GOAL_COLLECTREVENUE)))
        return Symbol("STRING_DELETE_ZEB_TUTORIAL");
    return Symbol();
}

bool MAZFlowRules::CanPayZebCost(const SaveGame& save, int zebcoins, int lifestylePoints)
{
    // Each currency is judged alone: 199 Zebcoins fail a cost of 200 however many lifestyle points
    // there are.
    return (zebcoins <= 0 || save.GetMoney() >= zebcoins) &&
           (lifestylePoints <= 0 || save.GetLifestylePoints() >= lifestylePoints);
}

void MAZFlowRules::WriteAcceptedZeb(SaveGame& save, ZebRecord& zeb, const AcceptedZeb& accepted)
{
    if (accepted.m_WriteNames) {
        zeb.SetFirstName(accepted.m_FirstName);
        zeb.SetLastName(accepted.m_LastName);
    }
    zeb.ResetLastUpdateTime();
    save.SetExistence(SaveGame::kGameRunning);
    if (accepted.m_Infant)
        save.SetInfantWasAdded(true);
    // The mark is cleared for every accepted Zeb, not just an infant, which also ends the
    // baby-construction refusal for that house.
    save.GetBuildings().SetBabyConstructionHouse(Symbol());
    if (accepted.m_CostZebcoins != 0)
        save.GetProgress().AdjustMoney(-accepted.m_CostZebcoins, kAddZebReason);
    if (accepted.m_CostLifestylePoints != 0)
        save.GetProgress().AdjustLifestylePoints(-accepted.m_CostLifestylePoints, kAddZebReason);
}

} // namespace qf::app
