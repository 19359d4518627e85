// ZebCountPanel's value and its dialog.
#include "worldview/ui/ZebCountPanel.h"

#include "notifications/INotificationDirector.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

ZebCountPanel::ZebCountPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity)
{
}

ZebCountPanel::~ZebCountPanel() = default;

int ZebCountPanel::GetValue() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetTownmapZebCount() : 0;
}

void ZebCountPanel::OnClick()
{
    AnimatingNumberPanel::OnClick();
    if (INotificationDirector* director = INotificationDirector::GetCurrent())
        director->AddZebCountDialog(GetValue());
    // The tap sounds whichever way the number last moved.
    UIButton::PlaySound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

} // namespace qf::app
