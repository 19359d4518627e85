// TownValuePanel's value and its reward dialog.
#include "worldview/ui/TownValuePanel.h"

#include "data/TownValueRewardData.h"
#include "notifications/INotificationDirector.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

TownValuePanel::TownValuePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity, Symbol(STRING_HUD_ZEBCOINS))
{
}

TownValuePanel::~TownValuePanel() = default;

int TownValuePanel::GetValue() const
{
    // Held in a local shared pointer so the save stays alive until its value has been read; with
    // no current save the panel shows 0.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetTownmapValue() : 0;
}

void TownValuePanel::OnClick()
{
    AnimatingNumberPanel::OnClick();
    // Read once, so the value passed to the dialog and the reward looked up for it come from the
    // same number even if the save changes later.
    const int value = GetValue();
    if (INotificationDirector* director = INotificationDirector::GetCurrent())
        director->AddTownValueRewardDialog(value, TownValueRewardData::GetInstance()->GetNextReward(value).m_GiveLsp);
    // The tap sounds whichever way the number last moved.
    UIButton::PlaySound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

} // namespace qf::app
