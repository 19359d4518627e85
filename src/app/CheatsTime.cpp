// The time cheats: they never move the game clock themselves but add to the
// save's pending offset increment, which the clock folds into the offset at
// the next load of the game scene. One refresh entry shows both values.
#include "app/Cheats.h"

#include "game/Time.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/debug/DebugMenu.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameClock.h"
#include "VNStdC/DateTime.h"

#include <cstdio>
#include <utility>

namespace qf::app {
namespace {

// The path of the refresh entry registered last; empty before the first.
CString& CheatsTimeRefreshPath()
{
    static CString path;
    return path;
}

} // namespace

CString FormatServerTimeOffsetLabel(int offset, int increment)
{
    // Integer division and remainder truncate toward zero: -90 is -1:-30.
    return Format(CString("Game/Cheats/Time-on-next-abstract-update/Refresh {0}:{1} +{2}:{3}"), offset / 60,
                  offset % 60, increment / 60, increment % 60);
}

void CheatRefreshServerTimeOffset(std::shared_ptr<SaveGame> saveGame)
{
    CString& path = CheatsTimeRefreshPath();
    if (!path.empty())
        debug::DebugMenu::Remove(path.c_str());
    if (!saveGame)
        return;
    const SaveGameClock& clock = saveGame->GetClock();
    path = FormatServerTimeOffsetLabel(clock.GetServerTimeOffset(), clock.GetServerTimeOffsetIncrement());
    debug::DebugMenu::Add(path.c_str(), std::function<void()>([saveGame] { CheatRefreshServerTimeOffset(saveGame); }));
}

void CheatAdjustServerTimeOffsetIncrement(std::shared_ptr<SaveGame> saveGame, int minutes)
{
    if (saveGame)
        saveGame->GetClock().AdjustServerTimeOffsetIncrement(minutes);
    CheatRefreshServerTimeOffset(std::move(saveGame));
}

void CheatResetTimeOffsetIncrement(std::shared_ptr<SaveGame> saveGame)
{
    if (saveGame) {
        SaveGameClock& clock = saveGame->GetClock();
        clock.AdjustServerTimeOffsetIncrement(0 - clock.GetServerTimeOffsetIncrement());
    }
    CheatRefreshServerTimeOffset(std::move(saveGame));
}

void CheatResetServerTimeOffset(std::shared_ptr<SaveGame> saveGame)
{
    CheatResetTimeOffsetIncrement(saveGame);
    if (saveGame) {
        SaveGameClock& clock = saveGame->GetClock();
        clock.AdjustServerTimeOffsetIncrement(0 - clock.GetServerTimeOffset());
    }
    CheatRefreshServerTimeOffset(std::move(saveGame));
}

void AdvanceToDate(std::shared_ptr<SaveGame> saveGame, int year, int month, int day, int hour, int minute, int second)
{
    VN::StdC::DateTime target(0);
    target.Set(uint32_t(year), uint32_t(month), uint32_t(day), uint32_t(hour), uint32_t(minute), uint32_t(second));
    const Time& clock = Time::Get();
    const int64_t distance = target.GetSeconds() - clock.NowUTC() - Time::GetTzOffset();
    CheatAdjustServerTimeOffsetIncrement(std::move(saveGame), int(distance / 60));

    const VN::StdC::DateTime expected(clock.NowLocal() + distance);
    using Parameter = VN::StdC::DateTime::Parameter;
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", expected.GetParameter(Parameter::kYear),
                  expected.GetParameter(Parameter::kMonth), expected.GetParameter(Parameter::kDayOfMonth),
                  expected.GetParameter(Parameter::kHour), expected.GetParameter(Parameter::kMinute),
                  expected.GetParameter(Parameter::kSecond));
    log::error.GetStream() << "expected: " << text << "\n";
}

} // namespace qf::app
