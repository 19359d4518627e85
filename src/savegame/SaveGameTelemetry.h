// The save game's reports to the telemetry service: changes of the player's
// progress, the level-up and start-up snapshots, career changes and
// sponsored content, each one event of the platform SDK's telemetry call.
// Amounts are sent as "{0}", levels as "{0:d3}".
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class ObjectType;
class SaveGameProgress;

class SaveGameTelemetry {
public:
    // `database` is the save game's own pointer, so the view follows it when
    // the save rebuilds its database; `progress` gives the values reported.
    SaveGameTelemetry(const std::shared_ptr<serialization::Database>& database, const SaveGameProgress& progress)
        : m_Database(database), m_Progress(progress)
    {
    }

    // 40011 (a gain) or 40020 (a loss) with the amount and the source; a loss
    // adds 40021 with the source and the level. Nothing for 0.
    void LogZebcoinsTelemetry(int amount, const std::wstring& source);
    // 40012 when the amount is at least 1, else 40018 and then 40019.
    void LogLifestylePointsTelemetry(int amount, const std::wstring& source);
    // 2095 (a gain) or 2096 (a loss); nothing for 0.
    void LogCurrency3Telemetry(int amount, const std::wstring& source);
    // 70008 with the gain and 70009 with the level it reached.
    void LogMetascoreXPTelemetry(int delta, const std::wstring& source);
    // The report of one level-up (after the new level is written): the time
    // since the previous one and the play time of the level, then both are
    // restarted.
    void LogMetascoreLevelUpTelemetry();
    // The snapshot sent when the game resumes, with the town's value and its
    // Zeb count as the save game counts them.
    void LogStartupTelemetry(int townmapValue, int townmapZebCount);
    // "career_level" with ":extra" when there is one; only its last 20
    // characters when it is longer.
    void LogCareerChangeTelemetry(const std::wstring& career, int careerLevel, const std::wstring& extra);
    void LogCareerLevelUpTelemetry(const std::wstring& career, int careerLevel);
    // An event under the sponsor's telemetry code; nothing for a sponsor
    // without one.
    void LogSponsorshipTelemetry(const Symbol& sponsor, int keyType1, const std::wstring& value1, int keyType2,
                                 const std::wstring& value2);
    // An event under the code of the type's sponsor (its "extra"."sponsor"),
    // with the name and the type's id; nothing without a type or a code.
    void LogSponsorshipTelemetry(const std::wstring& name, const ObjectType* objectType);
    // As above with the action's id as the name and the type found by id.
    void LogSponsorshipActionTelemetry(const Symbol& action, const Symbol& objectType);
    // Adds play time to "metascore"."gametime_this_level" (never wrapping).
    void AccumulateGameplayTime(int64_t seconds);

private:
    const std::shared_ptr<serialization::Database>& m_Database;
    const SaveGameProgress& m_Progress;
};

} // namespace qf::app
