// The social gifts' state in the save: which gifts are unlocked and when the
// next one is due, on the interval of the daily rewards.
#include "savegame/SaveGameSocialGifts.h"

#include "savegame/SaveGame.h"

#include "game/Time.h"
#include "network/OnlineManagerUtils.h"
#include "qf/serialization/Database.h"

#include <algorithm>
#include <climits>

namespace qf::app {

namespace {

constexpr const char kSocialGiftsName[] = "social_gifts";
constexpr const char kSocialGiftUnlocksName[] = "unlocks";
constexpr const char kSocialGiftNextTimeName[] = "social_gift_nexttime";
constexpr int64_t kSocialGiftDefaultInterval = 86400;

// Times from a damaged save may be anywhere in the 64-bit range; a sum stops
// at its ends instead of wrapping.
int64_t SocialGiftSaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

} // namespace

serialization::Object SaveGameSocialGifts::GetSocialGifts()
{
    serialization::Object root = m_Save.GetRoot();
    serialization::Object gifts = root.GetObject(kSocialGiftsName);
    // Anything else in its place (an array in a damaged save) reads as no
    // object and is replaced.
    if (gifts.IsValid())
        return gifts;
    gifts = m_Save.GetDatabase().CreateObject();
    root.Set(kSocialGiftsName, gifts);
    return gifts;
}

serialization::Array SaveGameSocialGifts::GetSocialGiftUnlocks(int index)
{
    if (index < 0 || index == INT_MAX)
        return serialization::Array();
    serialization::Object gifts = GetSocialGifts();
    serialization::Array unlocks =
        gifts.GetOrCreateArray(kSocialGiftUnlocksName, serialization::FieldType(serialization::TYPE_BOOL, 0), 0);
    // New elements start false.
    if (unlocks.Size() < index + 1)
        unlocks.Resize(index + 1);
    return unlocks.Size() > index ? unlocks : serialization::Array();
}

bool SaveGameSocialGifts::GetSocialGiftUnlocked(int index)
{
    return GetSocialGiftUnlocks(index).Get<bool>(index, false);
}

void SaveGameSocialGifts::SetSocialGiftUnlocked(int index)
{
    GetSocialGiftUnlocks(index).Set<bool>(index, true);
}

void SaveGameSocialGifts::ForceSocialGift()
{
    GetSocialGifts().Set<int64_t>(kSocialGiftNextTimeName, Time::m_Time.NowUTC());
}

void SaveGameSocialGifts::SetupNextSocialGiftTime()
{
    const int64_t interval = m_Save.GetPlayerData().Get<int64_t>("daily_reward_timer", kSocialGiftDefaultInterval);
    GetSocialGifts().Set<int64_t>(kSocialGiftNextTimeName, SocialGiftSaturatingAdd(Time::m_Time.NowUTC(), interval));
}

int SaveGameSocialGifts::GetSocialGiftCountdownSeconds()
{
    const int64_t now = Time::m_Time.NowUTC();
    const int64_t next = GetSocialGifts().Get<int64_t>(kSocialGiftNextTimeName, 0);
    if (next < now)
        return 0;
    // A wait beyond the 32-bit range of seconds reads as the longest one.
    // With next not before now, the unsigned difference is exact.
    return int(std::min<uint64_t>(uint64_t(next) - uint64_t(now), uint64_t(INT_MAX)));
}

bool SaveGameSocialGifts::IsSocialGiftAvailable()
{
    return GetSocialGifts().Get<int64_t>(kSocialGiftNextTimeName, 0) <= Time::m_Time.NowUTC() ||
           OnlineManagerUtils::DebugSocialGiftsReady();
}

} // namespace qf::app
