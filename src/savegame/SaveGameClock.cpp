// The clock values the save keeps in its root and "player_data": the server
// time offset, the origin of the game's week, the last save and the game's
// absolute time.
#include "savegame/SaveGameClock.h"

#include "savegame/SaveGame.h"

#include "game/Time.h"
#include "qf/math/Saturate.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

namespace {

constexpr const char kClockServerSkip[] = "server_skip";
constexpr const char kClockServerSkipIncrement[] = "server_skip_increment";

} // namespace

serialization::Object SaveGameClock::Root() const
{
    return m_Save.GetDatabase().GetRoot();
}

int SaveGameClock::GetServerTimeOffset() const
{
    return Root().Get<int32_t>(kClockServerSkip, 0);
}

int SaveGameClock::GetServerTimeOffsetIncrement() const
{
    return Root().Get<int32_t>(kClockServerSkipIncrement, 0);
}

void SaveGameClock::AdjustServerTimeOffsetIncrement(int delta)
{
    // Summed wide and held at the ends: the developer menu's steps add up
    // without limit, and a wrapped offset would jump the clock the other way.
    Root().Set<int32_t>(kClockServerSkipIncrement, SaturateToInt32(int64_t(GetServerTimeOffsetIncrement()) + delta));
}

void SaveGameClock::ApplyServerTimeOffsetIncrement()
{
    Root().Set<int32_t>(kClockServerSkip,
                        SaturateToInt32(int64_t(GetServerTimeOffset()) + GetServerTimeOffsetIncrement()));
    Root().Set<int32_t>(kClockServerSkipIncrement, 0);
}

void SaveGameClock::SetOriginTime(int64_t time)
{
    Root().Set<int64_t>("origin_time", time);
}

int64_t SaveGameClock::GetOriginTime() const
{
    return Root().Get<int64_t>("origin_time", 0);
}

void SaveGameClock::SetupOriginTime()
{
    SetOriginTime(Time::m_Time.GetStartOfWeekLocal());
}

void SaveGameClock::SetLastSaveTime(int64_t time)
{
    Root().Set<int64_t>("realtime", time);
}

int64_t SaveGameClock::GetLastSaveTime() const
{
    return Root().Get<int64_t>("realtime", 0);
}

int SaveGameClock::GetGameTimeAbsolute() const
{
    return Root().GetObject(SaveGame::kPlayerDataName).Get<int32_t>("timeAbsolute", 0);
}

void SaveGameClock::SetGameTimeAbsolute(int time)
{
    m_Save.GetPlayerData().Set<int32_t>("timeAbsolute", time);
}

} // namespace qf::app
