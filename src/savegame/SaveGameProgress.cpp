// The save game's progress values and currencies: scrambled storage, limits,
// the XP curve's level-up rule and the renewal of the scramble key.
#include "savegame/SaveGameProgress.h"

#include "qf/math/Saturate.h"
#include "savegame/SaveGameGoals.h"
#include "savegame/SaveGameTelemetry.h"
#include "savegame/ScrambleKey.h"
#include "savegame/WatcherList.h"
#include "data/MetascoreData.h"
#include "store/CurrencyValue.h"
#include "store/CurrencyStoreShowing.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qf::app {

namespace {

// These strings are the keys under which the values sit in the database. Changing one makes the
// field of an existing save count as absent, and it then reads 0.
const char* const kProgressMetascoreName = "metascore";
const char* const kProgressPlayerDataName = "player_data";
const char* const kProgressLevelName = "level";
const char* const kProgressXPName = "xp";
const char* const kProgressMoneyName = "money";
const char* const kProgressLifestylePointsName = "lifeStylePoints";
const char* const kProgressCurrency3Name = "currency3";

// AdjustMoneyNoTelemetry and RepairLoadedValues apply this cap; SetMoney does not, so a balance
// above it can exist until one of them runs.
constexpr int kProgressMoneyCap = 100000000;
// The XP of a level that the curve does not price: more than any play gains.
constexpr int kProgressUnpricedLevelXP = 99999999;

} // namespace

// Looks the object up without creating it, so reading from an empty database leaves it empty.
// WriteProgressValue is the path that creates a missing object.
serialization::Object SaveGameProgress::FindProgressObject(const char* name) const
{
    return m_Database->GetRoot().GetObject(name);
}

int SaveGameProgress::ReadProgressValue(const char* objectName, const char* name) const
{
    return ReadScrambledValue(FindProgressObject(objectName), name, m_SynchronizationValue);
}

void SaveGameProgress::WriteProgressValue(const char* objectName, const char* name, int value)
{
    serialization::Object object = m_Database->GetRoot().GetOrCreateObject(objectName);
    WriteScrambledValue(object, name, value, m_SynchronizationValue);
}

int SaveGameProgress::GetMetascoreLevel() const
{
    return ReadProgressValue(kProgressMetascoreName, kProgressLevelName);
}

int SaveGameProgress::GetMetascoreXP() const
{
    return ReadProgressValue(kProgressMetascoreName, kProgressXPName);
}

int SaveGameProgress::GetMoney() const
{
    return ReadProgressValue(kProgressPlayerDataName, kProgressMoneyName);
}

int SaveGameProgress::GetLifestylePoints() const
{
    return ReadProgressValue(kProgressPlayerDataName, kProgressLifestylePointsName);
}

int SaveGameProgress::GetCurrency3() const
{
    return ReadProgressValue(kProgressPlayerDataName, kProgressCurrency3Name);
}

int SaveGameProgress::GetXPRequiredForLevel(int level) const
{
    // A level outside the curve (negative, or past its end) has no amount.
    const MetascoreData* curve = MetascoreData::GetInstance();
    // The level is the index of the amount needed to leave it. With the curve 100, 200, 300, level
    // 2 costs 300, while level 3 is past the end and gets 0 here.
    const int amount =
        (curve && level >= 0 && unsigned(level) < curve->GetMaxLevel()) ? curve->GetXPAmountForLevel(unsigned(level)) : 0;
    // Level 0 is exempt, so an empty curve prices it at 0 but level 1 at 99999999. A level inside
    // the curve whose amount is 0 is also treated as unpriced, unless it is level 0.
    if (level != 0 && amount == 0)
        return kProgressUnpricedLevelXP;
    return amount;
}

int SaveGameProgress::GetXPRequiredForNextLevel() const
{
    return GetXPRequiredForLevel(GetMetascoreLevel());
}

bool SaveGameProgress::IsLevelMaxed() const
{
    const MetascoreData* curve = MetascoreData::GetInstance();
    // Both sides are compared in 64 bits because the curve's count is unsigned: a negative level
    // must stay below it instead of turning into a huge number. Without a curve the limit is 0, so
    // level 0 already counts as maxed.
    const int64_t maxLevel = curve ? int64_t(curve->GetMaxLevel()) : 0;
    return int64_t(GetMetascoreLevel()) >= maxLevel;
}

float SaveGameProgress::GetPurchaseToXPRatio() const
{
    return FindProgressObject(kProgressMetascoreName).Get<float>("xp_ratio_for_purchases", 0.01f);
}

float SaveGameProgress::GetPurchaseToXPCurveRatio() const
{
    return FindProgressObject(kProgressMetascoreName).Get<float>("xp_ratio_curve_factor", 1.0f);
}

bool SaveGameProgress::HasSufficientFunds(int zebcoins, int lifestylePoints) const
{
    return GetMoney() >= zebcoins && GetLifestylePoints() >= lifestylePoints;
}

bool SaveGameProgress::HasEnoughCurrency(const CurrencyValue& price) const
{
    // This test must come first: a balance below 0, which the setters allow, would fail the
    // comparison with a price of 0, yet a free item has to remain affordable.
    if (price.m_Zebcoins <= 0 && price.m_LifestylePoints <= 0 && price.m_Currency3 <= 0)
        return true;
    return HasSufficientFunds(price.m_Zebcoins, price.m_LifestylePoints);
}

void SaveGameProgress::SetMetascoreLevel(int level)
{
    WriteProgressValue(kProgressMetascoreName, kProgressLevelName, level);
}

void SaveGameProgress::SetMoney(int zebcoins)
{
    WriteProgressValue(kProgressPlayerDataName, kProgressMoneyName, zebcoins);
}

void SaveGameProgress::SetCurrency3(int amount)
{
    WriteProgressValue(kProgressPlayerDataName, kProgressCurrency3Name, amount);
}

void SaveGameProgress::SetLifestylePoints(int lifestylePoints)
{
    // The old balance has to be read before the write, since the crossing is judged from both
    // sides of it. With a cost of 10, going from 12 to 8 resets the time, while going from 8 to 5
    // does not.
    const int previous = GetLifestylePoints();
    WriteProgressValue(kProgressPlayerDataName, kProgressLifestylePointsName, lifestylePoints);
    const int cost = Tweaks::TWEAK_GOAL_AUTOCOMPLETE;
    if (previous >= cost && lifestylePoints < cost)
        m_Goals.ResetLPBelowGoalAutocompleteCostTime();
}

void SaveGameProgress::AdjustMoneyNoTelemetry(int delta)
{
    if (delta == 0)
        return;
    // The sum is saturated first, then capped, then floored. INT_MAX plus 1 becomes INT_MAX and
    // then 100000000; 200 minus 500 becomes -300 and then 0.
    const int value = std::max(std::min(SaturateToInt32(int64_t(GetMoney()) + delta), kProgressMoneyCap), 0);
    if (delta < 0) {
        // -INT_MIN has no int: the amount spent is held to the range too.
        const int spent = SaturateToInt32(-int64_t(delta));
        // The watchers hear the amount asked for, not the amount the balance really fell by:
        // charging 500 to a balance of 200 counts 500 as spent.
        WatcherList(FindProgressObject("goal_data")).RegisterChange(SYMBOL_WATCHERTYPE_MONEYSPENT, spent);
    }
    SetMoney(value);
}

void SaveGameProgress::AdjustMoney(int delta, const std::wstring& source)
{
    AdjustMoneyNoTelemetry(delta);
    m_Telemetry.LogZebcoinsTelemetry(delta, source);
}

void SaveGameProgress::AdjustLifestylePointsNoTelemetry(int delta)
{
    // Goes through SetLifestylePoints so that a fall below the autocompletion cost is noticed here
    // too. Unlike money, a zero delta still writes the field.
    SetLifestylePoints(std::max(SaturateToInt32(int64_t(GetLifestylePoints()) + delta), 0));
}

void SaveGameProgress::AdjustLifestylePoints(int delta, const std::wstring& source)
{
    AdjustLifestylePointsNoTelemetry(delta);
    if (delta != 0)
        m_Telemetry.LogLifestylePointsTelemetry(delta, source);
}

void SaveGameProgress::AdjustCurrency3NoTelemetry(int delta)
{
    SetCurrency3(std::max(SaturateToInt32(int64_t(GetCurrency3()) + delta), 0));
}

void SaveGameProgress::AdjustCurrency3(int delta, const std::wstring& source)
{
    AdjustCurrency3NoTelemetry(delta);
    if (delta != 0)
        m_Telemetry.LogCurrency3Telemetry(delta, source);
}

void SaveGameProgress::AdjustCurrencyNoTelemetry(const CurrencyValue& amount)
{
    AdjustMoneyNoTelemetry(amount.m_Zebcoins);
    AdjustLifestylePointsNoTelemetry(amount.m_LifestylePoints);
}

void SaveGameProgress::AdjustCurrency(const CurrencyValue& amount, const std::wstring& source)
{
    AdjustMoneyNoTelemetry(amount.m_Zebcoins);
    m_Telemetry.LogZebcoinsTelemetry(amount.m_Zebcoins, source);
    AdjustLifestylePointsNoTelemetry(amount.m_LifestylePoints);
    if (amount.m_LifestylePoints != 0)
        m_Telemetry.LogLifestylePointsTelemetry(amount.m_LifestylePoints, source);
}

void SaveGameProgress::AdjustMetascoreXPNoTelemetry(int delta)
{
    if (!m_MetascoreEnabled)
        return;
    // A loss stops at 0 XP and never takes a level back, because the loop below can only raise the
    // level.
    int64_t xp = std::max<int64_t>(int64_t(GetMetascoreXP()) + delta, 0);
    const MetascoreData* curve = MetascoreData::GetInstance();
    const int64_t maxLevel = curve ? int64_t(curve->GetMaxLevel()) : 0;
    // Each pass pays for one level out of the XP. With the curve 100, 200, 300, a gain of 350 at
    // level 0 pays 100 and 200, then stops at level 2 with 50 left. The level grows on every full
    // pass, so the end of the curve bounds the loop.
    for (;;) {
        const int level = GetMetascoreLevel();
        // A level outside the curve is never priced from it and never rises.
        if (level < 0 || int64_t(level) >= maxLevel)
            break;
        const int64_t need = GetXPRequiredForLevel(level);
        if (xp < need)
            break;
        // The level is stored before the telemetry call below, so that the report carries the
        // level just reached. The stored XP keeps its old value until the loop has ended.
        SetMetascoreLevel(level + 1);
        m_LevelledUp = true;
        // Levelling up while the currency store shows raises no offer, but an offer that is
        // already pending stays so.
        if (!IsCurrencyStoreShowing())
            m_LevelUpOfferPending = true;
        m_Telemetry.LogMetascoreLevelUpTelemetry();
        xp -= need;
    }
    // A damaged curve with negative amounts can only raise the XP, at most
    // by the 32-bit range per level.
    WriteProgressValue(kProgressMetascoreName, kProgressXPName, SaturateToInt32(std::max<int64_t>(xp, 0)));
}

void SaveGameProgress::AdjustMetascoreXP(int delta, const std::wstring& source)
{
    AdjustMetascoreXPNoTelemetry(delta);
    // A loss of XP is applied without an event of its own.
    if (delta > 0)
        m_Telemetry.LogMetascoreXPTelemetry(delta, source);
}

void SaveGameProgress::RepairLoadedValues(const std::function<void(const char*, int, int)>& repaired)
{
    // The level is not in this table. One outside the curve is left as it is, and
    // AdjustMetascoreXPNoTelemetry refuses to raise it.
    const struct {
        const char* m_Name;
        const char* m_Object;
        const char* m_Field;
        int m_Most;
    } values[] = {
        {"Zebcoins", kProgressPlayerDataName, kProgressMoneyName, kProgressMoneyCap},
        {"lifestyle points", kProgressPlayerDataName, kProgressLifestylePointsName, INT_MAX},
        {"third currency", kProgressPlayerDataName, kProgressCurrency3Name, INT_MAX},
        {"experience", kProgressMetascoreName, kProgressXPName, INT_MAX},
    };
    for (const auto& value : values) {
        // The value is unscrambled with the current key, so the save's synchronization value must
        // be adopted before this runs; otherwise the limits would be applied to meaningless
        // numbers.
        const int held = ReadProgressValue(value.m_Object, value.m_Field);
        const int kept = std::clamp(held, 0, value.m_Most);
        // A value within its limits is neither rewritten nor reported. Money held at 250000000 is
        // written back as 100000000 and reported with both numbers.
        if (kept == held)
            continue;
        WriteProgressValue(value.m_Object, value.m_Field, kept);
        if (repaired)
            repaired(value.m_Name, held, kept);
    }
}

void SaveGameProgress::StartSession()
{
    m_LevelledUp = false;
    m_LevelUpOfferPending = false;
    // The flag starts out false, so XP gained before the first session starts is dropped unless
    // EnableMetascore was called.
    m_MetascoreEnabled = true;
}

bool SaveGameProgress::CheckLevelUpOfferPending()
{
    const bool pending = m_LevelUpOfferPending;
    m_LevelUpOfferPending = false;
    return pending;
}

void SaveGameProgress::UpdateSynchronizationValue()
{
    uint32_t next = 0;
    // Zero means that values are stored plainly, so a draw of 0 is thrown away and repeated.
    while (next == 0) {
        // The C standard promises only 15 random bits per rand call, so the value is put together
        // from two draws. Separate statements fix their order, which keeps the result repeatable
        // for a given seed.
        const uint32_t low = uint32_t(std::rand()) & 0xFFFFu;
        const uint32_t high = uint32_t(std::rand()) & 0xFFFFu;
        next = low | (high << 16);
    }
    serialization::Object metascore = FindProgressObject(kProgressMetascoreName);
    serialization::Object playerData = FindProgressObject(kProgressPlayerDataName);
    UpdateValueForNewSynchronization(metascore, kProgressLevelName, next);
    UpdateValueForNewSynchronization(metascore, kProgressXPName, next);
    UpdateValueForNewSynchronization(playerData, kProgressMoneyName, next);
    UpdateValueForNewSynchronization(playerData, kProgressLifestylePointsName, next);
    UpdateValueForNewSynchronization(playerData, kProgressCurrency3Name, next);
    // The new value is adopted last, because each re-keying above still takes the old key from
    // this member. A field added to the scrambled set needs its own call above, or it becomes
    // unreadable here.
    m_SynchronizationValue = next;
}

void SaveGameProgress::UpdateValueForNewSynchronization(serialization::Object object, const char* name,
                                                        uint32_t synchronizationValue)
{
    unsigned int stored = 0;
    if (!object.Read(name, &stored))
        return;
    // One XOR removes the old key and applies the new one: (value ^ old) ^ old ^ new is value ^
    // new. The plain value is never needed.
    stored ^= GetScrambleKey(m_SynchronizationValue) ^ GetScrambleKey(synchronizationValue);
    WriteScrambledStored(object, name, stored);
}

void SaveGameProgress::ResetObfuscatedValues()
{
    serialization::Object root = m_Database->GetRoot();
    serialization::Object metascore = root.GetOrCreateObject(kProgressMetascoreName);
    serialization::Object playerData = root.GetOrCreateObject(kProgressPlayerDataName);
    // Set bypasses the scrambling, so these values read back correctly only while the
    // synchronization value is 0. A renewal from 0 then scrambles them like other fields.
    metascore.Set<int>(kProgressLevelName, 1);
    metascore.Set<int>(kProgressXPName, 0);
    playerData.Set<int>(kProgressMoneyName, 0);
    playerData.Set<int>(kProgressLifestylePointsName, 0);
    playerData.Set<int>(kProgressCurrency3Name, 0);
}

} // namespace qf::app
