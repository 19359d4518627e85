// The daily hobby competitions at the world-record venue: the definitions of
// the updatable "competitions" data, the schedule (one competition on offer
// from 09:00 local time for a day), the entrant's stay, the place drawn from
// the entrant's hobby level and needs, and the payout when the player next
// opens the venue. The state itself lives in the save's player data; this
// object keeps only the definitions. One per process, made while the
// application loads; it registers itself as the ICompetitions.
#pragma once

#include "game/ChoiceDistribution.h"
#include "goals/Competition.h"
#include "goals/ICompetitions.h"
#include "savegame/SaveGameRewards.h"
#include "symbols/UpdatableDatabase.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class Competitions final : public ICompetitions {
public:
    static constexpr const char* kDataSetName = "competitions";
    // The competition state of the save.
    static constexpr int kStateNone = 0;
    static constexpr int kStateScheduled = 1;
    static constexpr int kStateRunning = 2;
    // A competition draws one of four places.
    static constexpr int kPlaceCount = 4;
    // The hobby fraction of an entrant the draw knows nothing about.
    static constexpr float kDefaultHobbyFraction = 1.0f / 15.0f;

    using StateDesc = SaveGameRewards::CompetitionStateDesc;

    // How the entrant's average need level scales the podium's weights.
    struct MotiveImpactRange {
        float m_MinMotiveLevel = 0.0f;
        float m_MaxMotiveLevel = 0.0f;
        float m_MinMotiveFactor = 0.0f;
        float m_MaxMotiveFactor = 0.0f;
    };
    // The weights of the four places from a hobby fraction up; the upper
    // bound is kept but takes no part in the draw.
    struct HobbyImpactRange {
        float m_MinHobbyLevel = 0.0f;
        float m_MaxHobbyLevel = 0.0f;
        float m_ChanceForSpot[kPlaceCount] = {};
    };

    // Opens the newest "competitions" file, reads it and rereads every newer
    // one; registers itself.
    Competitions();
    ~Competitions() override;
    Competitions(const Competitions&) = delete;
    Competitions& operator=(const Competitions&) = delete;

    // The one the application made; null before.
    static Competitions* GetInstance() { return s_Instance; }

    const std::vector<Competition>& GetCompetitions() const { return m_Competitions; }
    const Competition* GetCompetition(const Symbol& id) const override;
    const std::vector<MotiveImpactRange>& GetMotiveImpactRanges() const { return m_MotiveImpactRanges; }
    const std::vector<HobbyImpactRange>& GetHobbyImpactRanges() const { return m_HobbyImpactRanges; }
    // The data set the definitions are read from.
    UpdatableDatabase& GetDataBase() { return m_Database; }

    // Reads the three arrays of the loaded data; nothing when none loaded.
    void ReloadDataBase();

    // Once per game tick: schedules, replaces an offer left a day, and tells
    // the player when a competition is on offer.
    void Update();
    void ShowCompetitionDialog() override;
    // The start dialog chose the Zeb: it goes to the venue for a day.
    void StartCompetition(const Symbol& competition, const Symbol& zebId) override;
    void EndCompetition(bool cancelled) override;
    int64_t GetTimeToCompetitionEnd() const override;

    // The earliest of yesterday's (only before today's), today's and
    // tomorrow's 09:00 local time that lies after the saved start time; today's
    // when nothing was ever scheduled.
    static int64_t DetermineTimeForNextCompetition();
    // The same over given times: `now` and `todaysNine` on one clock, the
    // saved start `saved` (0: never scheduled).
    static int64_t NextCompetitionTime(int64_t now, int64_t todaysNine, int64_t saved);
    // Today's 09:00:00 on the device's local calendar, on the game's
    // server-corrected clock.
    static int64_t GetTodaysNineOClock();

    // A weighted draw among the competitions other than `previous`; the first
    // one when no other exists; null when there are none.
    const Competition* DrawNextCompetition(const Competition* previous) const;
    // Draws and schedules the next competition for `startTime`; with no
    // competitions nothing is scheduled.
    void ScheduleCompetition(const Competition* previous, int64_t startTime);
    // The place (0 is first) the entrant of `state` reaches.
    int DetermineCompetitionPlacing(const Competition& competition, const StateDesc& state) const;
    // The weights of the four places for a hobby fraction and an average need
    // level; empty when no hobby range applies.
    void BuildCompetitionPlacingDistribution(Random::ChoiceDistribution<int>& distribution, float hobbyFraction,
                                             float motiveAverage) const;
    // Plays the win or lose sound, pays the place's rewards and queues the
    // result dialog.
    void ShowCompetitionCompleteDialog(const Symbol& competition, int place, const StateDesc& state);
    // Refreshes the venue's town-map icon when the scene holds exactly one.
    static void UpdateTownMapIcon();

    // Developer hooks: end the running competition now; end it and put
    // `competition` (empty: a drawn one) on offer at once.
    void Debug_EndCompetition();
    void Debug_ScheduleCompetitionForNow(const Symbol& competition);

private:
    std::vector<MotiveImpactRange> m_MotiveImpactRanges;
    std::vector<HobbyImpactRange> m_HobbyImpactRanges;
    std::vector<Competition> m_Competitions;
    UpdatableDatabase m_Database;
    // An empty database is reported once, not on every tick.
    bool m_ReportedEmpty = false;

    static inline Competitions* s_Instance = nullptr;
};

} // namespace qf::app
