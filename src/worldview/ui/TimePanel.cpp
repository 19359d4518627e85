// The clock's text.
#include "worldview/ui/TimePanel.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "savegame/DayData.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "ui/StringHelper.h"

#include "qf/Format.h"

namespace qf::app {

bool TimePanel::s_DebugShowUTC = false;

TimePanel::TimePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : TextBox(entity) {}

TimePanel::~TimePanel() = default;

bool TimePanel::OnEvent(const Event& event)
{
    const bool handled = TextBox::OnEvent(event);
    // A refresh that the text box left unhandled writes the clock, yet the result stays false, so
    // the caller still sees the event as unhandled.
    if (!handled && event.m_Type == EventRefresh)
        Refresh(static_cast<const RefreshEvent&>(event));
    return handled;
}

// Minute 2225 has 37 whole hours, less 24 for the one full day, which is hour 13; the rest is
// minute 5, so the text gets 1, 5 and the PM suffix. Hours 0 and 12 both show as 12.
String TimePanel::ClockText(int32_t minutes)
{
    const StringHelper& strings = StringHelper::GetInstance();
    const DayData* days = DayData::m_Instance;
    const Symbol day = DayData::GetDayFromGameTime(minutes);
    // Without day data the name is left empty and the time is still written.
    const String dayName = days ? strings.GetLocalizedString(days->GetStringIDFromDay(day)) : String();
    const int hour = minutes / 60 - minutes / 1440 * 24;
    const int minute = minutes % 60;
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const String suffix = strings.GetLocalizedString(Symbol(hour < 12 ? STRING_TIME_AM : STRING_TIME_PM));
    // The values are filled in by index, so the localised format decides their order.
    String text = strings.GetLocalizedString(Symbol(STRING_TIMEDAY_FORMAT));
    internal::Replace(FormatOptions::Default, text, 0, dayName);
    internal::Replace(FormatOptions::Default, text, 1, hour12);
    internal::Replace(FormatOptions::Default, text, 2, minute);
    internal::Replace(FormatOptions::Default, text, 3, suffix);
    return text;
}

void TimePanel::Refresh(const RefreshEvent& event)
{
    (void)event;
    SetVisible(true);
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    // Without an engine or scene the clock shows minute 0.
    String text = ClockText(scene ? scene->GetGameTimeAbs() : 0);
    if (s_DebugShowUTC) {
        // Second 3661 of the UTC day gives 1, 1 and 1, padded by the format to 1:01:01.
        const int64_t secondOfDay = Time::Get().NowUTC() % 86400;
        text = L"{0:d}:{1:d2}:{2:d2}";
        internal::Replace(FormatOptions::Default, text, 0, int(secondOfDay / 3600));
        internal::Replace(FormatOptions::Default, text, 1, int(secondOfDay / 60 % 60));
        internal::Replace(FormatOptions::Default, text, 2, int(secondOfDay % 60));
    }
    SetText(text);
}

} // namespace qf::app
