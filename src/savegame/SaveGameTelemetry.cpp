// The save game's reports to the telemetry service: changes of the player's
// progress, the level-up and start-up snapshots, career changes and
// sponsored content, each one event of the platform SDK's telemetry call.
#include "savegame/SaveGameTelemetry.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGameProgress.h"
#include "data/SponsorshipData.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "qf/Format.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "zorb/LogTelemetry.h"

#include <climits>

namespace qf::app {

namespace {

// Event types of the telemetry service.
constexpr int32_t kTelemetryZebcoinsGained = 40011;
constexpr int32_t kTelemetryZebcoinsSpent = 40020;
// One event carries two key and value pairs. Amount, source and level are three values, so a loss
// takes a second event that repeats the source beside the level.
constexpr int32_t kTelemetryZebcoinsSpentAtLevel = 40021;
constexpr int32_t kTelemetryLifestyleGained = 40012;
constexpr int32_t kTelemetryLifestyleSpent = 40018;
constexpr int32_t kTelemetryLifestyleSpentAtLevel = 40019;
constexpr int32_t kTelemetryCurrency3Gained = 2095;
constexpr int32_t kTelemetryCurrency3Spent = 2096;
constexpr int32_t kTelemetryXPGained = 70008;
constexpr int32_t kTelemetryXPGainedAtLevel = 70009;
constexpr int32_t kTelemetryLevelUpTime = 70005;
constexpr int32_t kTelemetryLevelUpPlayTime = 70006;
constexpr int32_t kTelemetryLevelUpZebcoins = 40028;
constexpr int32_t kTelemetryLevelUpLifestyle = 40029;
constexpr int32_t kTelemetryStartupCurrencies = 40022;
constexpr int32_t kTelemetryStartupXP = 70010;
constexpr int32_t kTelemetryStartupTownValue = 1466;
constexpr int32_t kTelemetryStartupZebCount = 1782;
constexpr int32_t kTelemetryCareerChange = 70007;

// Key types of the telemetry service.
constexpr int32_t kTelemetryKeyNone = 0;
// Goes with both times of a level-up report: the interval since the previous level-up and the play
// time of the level.
constexpr int32_t kTelemetryKeyTime = 7;
constexpr int32_t kTelemetryKeyAmount = 14;
constexpr int32_t kTelemetryKeyText = 15;
constexpr int32_t kTelemetryKeyLevel = 21;

// A career text longer than this is cut to its end.
constexpr size_t kTelemetryCareerTextLength = 20;

// These three names are part of the save's own layout. Under a changed name the values already
// saved are no longer found, and the reads below fall back to 0.
const char* const kTelemetryMetascoreName = "metascore";
const char* const kTelemetryLastLevelUpKey = "last_levelup";
const char* const kTelemetryLevelPlayTimeKey = "gametime_this_level";

std::wstring TelemetryText(const String& text)
{
    return std::wstring(text.c_str(), text.size());
}

// An amount, as "{0}" renders it.
std::wstring TelemetryCount(int value)
{
    return TelemetryText(Format(String(L"{0}"), value));
}

// A 64-bit amount: the formatter renders integers of 32 bits, and "{0}" of an
// integer is its plain decimal text, which this is.
std::wstring TelemetryCount64(int64_t value)
{
    return std::to_wstring(value);
}

// The player's level, as "{0:d3}" renders it.
std::wstring TelemetryLevel(int level)
{
    // Level 7 is sent as "007" and level 12 as "012".
    return TelemetryText(Format(String(L"{0:d3}"), level));
}

// Ids of types and actions are narrow text, while the telemetry call takes wide strings.
std::wstring TelemetryWide(const char* text)
{
    return TelemetryText(StringFromCString(text));
}

} // namespace

void SaveGameTelemetry::LogZebcoinsTelemetry(int amount, const std::wstring& source)
{
    if (amount == 0)
        return;
    // The amount keeps its sign next to the event type: -30 goes out as 40020 with "-30", followed
    // by 40021 with the source and the level.
    zorb::LogTelemetry(amount > 0 ? kTelemetryZebcoinsGained : kTelemetryZebcoinsSpent, kTelemetryKeyAmount,
                       TelemetryCount(amount), kTelemetryKeyText, source);
    if (amount < 0)
        zorb::LogTelemetry(kTelemetryZebcoinsSpentAtLevel, kTelemetryKeyText, source, kTelemetryKeyLevel,
                           TelemetryLevel(m_Progress.GetMetascoreLevel()));
}

void SaveGameTelemetry::LogLifestylePointsTelemetry(int amount, const std::wstring& source)
{
    // 0 counts as spending; the adjusters never report 0.
    zorb::LogTelemetry(amount >= 1 ? kTelemetryLifestyleGained : kTelemetryLifestyleSpent, kTelemetryKeyAmount,
                       TelemetryCount(amount), kTelemetryKeyText, source);
    // The exact complement of the choice above, so 40019 goes out whenever 40018 does. The two
    // conditions have to change together.
    if (amount < 1)
        zorb::LogTelemetry(kTelemetryLifestyleSpentAtLevel, kTelemetryKeyText, source, kTelemetryKeyLevel,
                           TelemetryLevel(m_Progress.GetMetascoreLevel()));
}

// Unlike the other two currencies, a loss here has no second event, so the player's level is not
// reported with it.
void SaveGameTelemetry::LogCurrency3Telemetry(int amount, const std::wstring& source)
{
    if (amount == 0)
        return;
    zorb::LogTelemetry(amount > 0 ? kTelemetryCurrency3Gained : kTelemetryCurrency3Spent, kTelemetryKeyAmount,
                       TelemetryCount(amount), kTelemetryKeyText, source);
}

// The sign is not looked at here, so a delta of 0 or less would also go out as a gain. Leaving
// such calls out is up to the caller. The level is read during the call, so a gain that changes
// the level has to be applied first.
void SaveGameTelemetry::LogMetascoreXPTelemetry(int delta, const std::wstring& source)
{
    zorb::LogTelemetry(kTelemetryXPGained, kTelemetryKeyAmount, TelemetryCount(delta), kTelemetryKeyText, source);
    zorb::LogTelemetry(kTelemetryXPGainedAtLevel, kTelemetryKeyText, source, kTelemetryKeyLevel,
                       TelemetryLevel(m_Progress.GetMetascoreLevel()));
}

// Works in a fixed order: read both stored times, send four events, then overwrite the times.
// Writing first would report an interval of 0 and a play time of 0. A second call at the same
// moment does report 0 for both, so it belongs to one level-up exactly.
void SaveGameTelemetry::LogMetascoreLevelUpTelemetry()
{
    const int64_t now = Time::m_Time.NowUTC();
    serialization::Object metascore = m_Database->GetRoot().GetOrCreateObject(kTelemetryMetascoreName);
    // A save without an earlier level-up reads 0 here, which makes the reported interval the whole
    // of the current time.
    const int64_t lastLevelUp = metascore.Get<int64_t>(kTelemetryLastLevelUpKey, 0);
    const int64_t playTime = metascore.Get<int64_t>(kTelemetryLevelPlayTimeKey, 0);
    // Only the low 32 bits of the interval are reported; the difference is
    // taken without overflow whatever a damaged save holds.
    const uint32_t sinceLast = uint32_t(uint64_t(now) - uint64_t(lastLevelUp));
    const std::wstring level = TelemetryLevel(m_Progress.GetMetascoreLevel());
    // The unsigned interval is widened to 64 bits before it becomes text. With now at 10 and the
    // last level-up at 20 it is sent as 4294967286, where the 32-bit helper would give -10.
    zorb::LogTelemetry(kTelemetryLevelUpTime, kTelemetryKeyTime, TelemetryCount64(sinceLast), kTelemetryKeyLevel,
                       level);
    zorb::LogTelemetry(kTelemetryLevelUpPlayTime, kTelemetryKeyTime, TelemetryCount64(playTime), kTelemetryKeyLevel,
                       level);
    zorb::LogTelemetry(kTelemetryLevelUpZebcoins, kTelemetryKeyAmount, TelemetryCount(m_Progress.GetMoney()),
                       kTelemetryKeyLevel, level);
    zorb::LogTelemetry(kTelemetryLevelUpLifestyle, kTelemetryKeyAmount, TelemetryCount(m_Progress.GetLifestylePoints()),
                       kTelemetryKeyLevel, level);
    // Both are 64-bit whatever type an older save gave them.
    const serialization::FieldType wide(serialization::TYPE_INT64, 0);
    metascore.Set<int64_t>(kTelemetryLastLevelUpKey, now, wide);
    metascore.Set<int64_t>(kTelemetryLevelPlayTimeKey, 0, wide);
    // Restarts the running measure together with the saved total. Without a registered application
    // the saved fields are still restarted and this step is skipped.
    if (IGameApplication* application = GetApplication())
        application->ResetMetascoreGameplayStartTime();
}

void SaveGameTelemetry::AccumulateGameplayTime(int64_t seconds)
{
    serialization::Object metascore = m_Database->GetRoot().GetOrCreateObject(kTelemetryMetascoreName);
    const int64_t playTime = metascore.Get<int64_t>(kTelemetryLevelPlayTimeKey, 0);
    int64_t sum = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of `seconds`
    // alone tells which limit was passed. With INT64_MAX saved, adding 23 leaves INT64_MAX.
    if (__builtin_add_overflow(playTime, seconds, &sum))
        sum = seconds > 0 ? INT64_MAX : INT64_MIN;
    metascore.Set<int64_t>(kTelemetryLevelPlayTimeKey, sum, serialization::FieldType(serialization::TYPE_INT64, 0));
}

void SaveGameTelemetry::LogStartupTelemetry(int townmapValue, int townmapZebCount)
{
    // Both values use the same key type, so their position alone tells them apart: lifestyle
    // points first, Zebcoins second.
    zorb::LogTelemetry(kTelemetryStartupCurrencies, kTelemetryKeyAmount,
                       TelemetryCount(m_Progress.GetLifestylePoints()), kTelemetryKeyAmount,
                       TelemetryCount(m_Progress.GetMoney()));
    zorb::LogTelemetry(kTelemetryStartupXP, kTelemetryKeyAmount, TelemetryCount(m_Progress.GetMetascoreXP()),
                       kTelemetryKeyLevel, TelemetryLevel(m_Progress.GetMetascoreLevel()));
    zorb::LogTelemetry(kTelemetryStartupTownValue, kTelemetryKeyAmount, TelemetryCount(townmapValue),
                       kTelemetryKeyNone, std::wstring());
    // The count travels as the second value; the first is a constant 0. Both are sent under the
    // text key, not the amount key.
    zorb::LogTelemetry(kTelemetryStartupZebCount, kTelemetryKeyText, TelemetryCount(0), kTelemetryKeyText,
                       TelemetryCount(townmapZebCount));
}

void SaveGameTelemetry::LogCareerChangeTelemetry(const std::wstring& career, int careerLevel,
                                                 const std::wstring& extra)
{
    // The colon belongs to the suffix, so an empty `extra` leaves no trailing colon: "CAREER_ART"
    // at level 12 gives "CAREER_ART_12".
    const String suffix = extra.empty() ? String() : String(L":") + String(extra.c_str(), extra.size());
    const String text = Format(String(L"{0}_{1}{2}"), String(career.c_str(), career.size()), careerLevel, suffix);
    // Cutting from the front keeps the career level and the extra, which stand at the end.
    // "CAREER_FIREMAN_3:Q123" has 21 characters, so it starts at index 1 and becomes
    // "AREER_FIREMAN_3:Q123". The comparison also keeps the start index from going below 0; a text
    // of exactly 20 is sent whole.
    const std::wstring sent = text.size() > kTelemetryCareerTextLength
                                  ? TelemetryText(text.substr(text.size() - kTelemetryCareerTextLength))
                                  : TelemetryText(text);
    zorb::LogTelemetry(kTelemetryCareerChange, kTelemetryKeyText, sent, kTelemetryKeyLevel,
                       TelemetryLevel(m_Progress.GetMetascoreLevel()));
}

void SaveGameTelemetry::LogCareerLevelUpTelemetry(const std::wstring& career, int careerLevel)
{
    LogCareerChangeTelemetry(career, careerLevel, std::wstring());
}

void SaveGameTelemetry::LogSponsorshipTelemetry(const Symbol& sponsor, int keyType1, const std::wstring& value1,
                                                int keyType2, const std::wstring& value2)
{
    const SponsorshipData* sponsors = SponsorshipData::m_Instance;
    // A code of 0 stands for no event. It also covers the time when no sponsorship data is set, so
    // callers need not check for either.
    const int code = sponsors ? sponsors->GetSponsorshipTelemetryCode(sponsor) : 0;
    if (code != 0)
        zorb::LogTelemetry(code, keyType1, value1, keyType2, value2);
}

void SaveGameTelemetry::LogSponsorshipTelemetry(const std::wstring& name, const ObjectType* objectType)
{
    if (!objectType)
        return;
    // A type without a sponsor gives the empty symbol, and the overload called next decides by its
    // code whether anything is sent.
    const Symbol sponsor = objectType->GetExtraData<Symbol>("sponsor", Symbol());
    LogSponsorshipTelemetry(sponsor, kTelemetryKeyText, name, kTelemetryKeyText,
                            TelemetryWide(objectType->GetID().c_str()));
}

void SaveGameTelemetry::LogSponsorshipActionTelemetry(const Symbol& action, const Symbol& objectType)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    // Without a factory the type is passed as null, which the called overload accepts and answers
    // by sending nothing.
    LogSponsorshipTelemetry(TelemetryWide(action.c_str()), factory ? factory->GetObjectType(objectType) : nullptr);
}

} // namespace qf::app
