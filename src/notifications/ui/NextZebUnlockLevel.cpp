// The next Zeb's unlock level as text.
#include "notifications/ui/NextZebUnlockLevel.h"

#include "definitions/BuildableLotData.h"
#include "qf/Format.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"

namespace qf::app {

// Asks the lot data for the level that opens the next Zeb's lot, given the player's level and the
// town's Zeb count, and turns the answer into text.
String GetNextZebUnlockLevelString()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    // 0 means no further level, so a missing save takes the same branch below as a full town.
    const int level =
        save && lots ? lots->GetNextLevelNPCLotUnlocked(save->GetMetascoreLevel(), save->GetTownmapZebCount()) : 0;
    const StringHelper& strings = StringHelper::GetInstance();
    if (level < 1)
        return strings.GetLocalizedString(Symbol(STRING_ZEB_CAP_REACHED));
    String text = strings.GetLocalizedString(Symbol(STRING_LEVEL_NUM));
    qf::internal::Replace(FormatOptions::Default, text, 0, level);
    return text;
}

} // namespace qf::app
