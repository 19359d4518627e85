// NeighbourPanel's count and its summary notice.
#include "social/ui/NeighbourPanel.h"

#include "network/OnlineManagerUtils.h"
#include "notifications/ui/NotificationDirector.h"
#include "social/ui/PartyBoatNotification.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

// Shows the online layer's friend count as an animating HUD number and opens the neighbours
// summary on a tap. GetValue supplies the number from the same source that OnClick reads.
NeighbourPanel::NeighbourPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity, Symbol(STRING_HUD_FRIENDS))
{
}

NeighbourPanel::~NeighbourPanel() = default;

int NeighbourPanel::GetValue() const
{
    return OnlineManagerUtils::GetLatestFriendCount();
}

void NeighbourPanel::OnClick()
{
    UIButton::OnClick();
    // The count is read afresh at the tap, so the notice may be ahead of a number still animating.
    NotificationDirector::AddDialogWithSetupVal<PartyBoatNotification>("hud_event_neighbours_main",
                                                                        OnlineManagerUtils::GetLatestFriendCount());
    // The panel's own PlaySound only sounds while its number rises.
    LayoutWidget::PlaySound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

} // namespace qf::app
