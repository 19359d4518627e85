// Currency3Panel's value, its event timer and its instructions.
#include "store/ui/Currency3Panel.h"

#include "goals/ITimedEventData.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"

namespace qf::app {

namespace {
// The event's statuses running (1) and activated (2).
constexpr int kTimerStatusMask = 6;
} // namespace

// Feeds a HUD counter from the current save and links it to a timed event. On EventRefresh the
// panel passes itself to the current event data along with the timer node's name, then the base
// class still gets the event; a click asks the same data for the instructions. Without event data
// both requests are skipped.
Currency3Panel::Currency3Panel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity, Symbol(STRING_HUD_THIRD_CURRENCY))
{
}

Currency3Panel::~Currency3Panel() = default;

bool Currency3Panel::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh) {
        // The mask is 6 = (1 << 1) + (1 << 2), one bit for each status accepted.
        if (ITimedEventData* events = ITimedEventData::GetCurrent())
            events->ShowEventNodeWithCondition(Symbol(EVENT_CONSTRUCTION_COINS_TIMED), Symbol("BASIC_TIMER"), this,
                                               kTimerStatusMask);
    }
    return AnimatingNumberPanel::OnEvent(event);
}

void Currency3Panel::OnClick()
{
    UIButton::OnClick();
    if (ITimedEventData* events = ITimedEventData::GetCurrent())
        events->ShowNotification(Symbol("EVENT_CONSTRUCTION_COINS_INSTRUCTIONS"));
}

int Currency3Panel::GetValue() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetCurrency3() : 0;
}

} // namespace qf::app
