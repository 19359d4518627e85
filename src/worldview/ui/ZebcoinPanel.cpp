// ZebcoinPanel's value and its way to the currency store.
#include "worldview/ui/ZebcoinPanel.h"

#include "savegame/SaveGame.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

ZebcoinPanel::ZebcoinPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity, Symbol(STRING_HUD_ZEBCOINS))
{
    AddCurrencyStoreClick("ZebcoinPanel");
}

ZebcoinPanel::~ZebcoinPanel() = default;

int ZebcoinPanel::GetValue() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetMoney() : 0;
}

} // namespace qf::app
