// LifepointPanel's value and its way to the currency store.
#include "worldview/ui/LifepointPanel.h"

#include "savegame/SaveGame.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

// Shows the lifestyle points by overriding GetValue for the animating number panel, which is given
// the HUD symbol here; the click set up in the constructor leads to the currency store.
LifepointPanel::LifepointPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity, Symbol(STRING_HUD_LIFEPOINTS))
{
    AddCurrencyStoreClick("LifepointPanel");
}

LifepointPanel::~LifepointPanel() = default;

int LifepointPanel::GetValue() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetLifestylePoints() : 0;
}

} // namespace qf::app
