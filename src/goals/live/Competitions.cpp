// The daily competitions: reading their definitions, the 09:00 schedule, the
// game tick, the venue's dialogs, the place draw and the payout.
#include "goals/live/Competitions.h"

#include "qf/math/Saturate.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qf::app {

namespace {

constexpr int64_t kCompetitionsNineOClock = 9 * 3600;

// The program's bits of the stored "AgeFlag" names.
constexpr serialization::EnumLayout::Name kCompetitionsAgeFlags[] = {
    { "Adult", Competition::Adult },
    { "Tween", Competition::Tween },
};

// A weight of the draws: negative or non-finite weights (damaged data)
// count nothing.
float CompetitionsWeight(float weight)
{
    // The finite test comes first because an infinite weight would pass the comparison. Such
    // entries are still added by the callers, with weight 0, so they keep their slot.
    return std::isfinite(weight) && weight > 0.0f ? weight : 0.0f;
}

std::shared_ptr<SaveGame> CompetitionsSave()
{
    return SaveGame::GetCurrent();
}

ISceneGame* CompetitionsScene()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSceneGame() : nullptr;
}

// The entered Zeb when it is in the scene.
IZebObject* CompetitionsZeb(const Symbol& id)
{
    // Null stands for no scene, an empty id or a Zeb that is not there. The callers treat all
    // three alike, as an entrant who is absent.
    ISceneGame* scene = CompetitionsScene();
    return scene && id != Symbol() ? scene->GetZeb(id) : nullptr;
}

NotificationDirector* CompetitionsDirector()
{
    IGameApplication* application = GetApplication();
    // The raw pointer does not keep the director alive, so callers fetch it anew and use it within
    // the same function instead of storing it.
    return application ? application->GetNotificationDirector().get() : nullptr;
}

void CompetitionsSaveWhenSafe()
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

String CompetitionsLocalized(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

void ReadCompetition(const serialization::Object& entry, const serialization::BoundEnumLayout& ages,
                     Competition& competition)
{
    competition.m_ID = entry.Get<Symbol>("id", Symbol());
    // The stored number uses the data's own bit order. The bound layout matches the two by flag
    // name, so the program's bits may be renumbered without touching the data.
    competition.m_AgeFlags = ages.DeserializeBitField(entry.Get<int32_t>("age_flags", 0));
    competition.m_LinkedCareer = entry.Get<Symbol>("linked_careerid", Symbol());
    competition.m_HobbyStatus = entry.Get<Symbol>("hobby_status", Symbol());
    // Stored as a whole number; read as a float either way.
    competition.m_Chance = entry.Get<float>("chance", 0.0f);
    competition.m_Title = entry.Get<Symbol>("title", Symbol());
    competition.m_Description = entry.Get<Symbol>("description", Symbol());
    competition.m_InProgressDescription = entry.Get<Symbol>("in_progress_description", Symbol());
    competition.m_FacebookCaption = entry.Get<Symbol>("facebook_caption", Symbol());
    competition.m_FacebookIcon = entry.Get<CString>("facebook_icon", CString());
    competition.m_Thumbnail = entry.Get<CString>("thumbnail", CString());
    const String reason = entry.Get<String>("telemetry_reward_action", String());
    competition.m_TelemetryRewardAction.assign(reason.begin(), reason.end());
    const serialization::Array placings = entry.GetArray("placings");
    // A negative size becomes 0 here, since the cast to size_t would turn it into a huge count.
    // Elements kept from an earlier load are safe to reuse because each field is assigned again,
    // with its default if the entry lacks it.
    competition.m_Placings.resize(size_t(std::max(placings.Size(), 0)));
    for (int index = 0; index < int(competition.m_Placings.size()); ++index) {
        const serialization::Object placing = placings.GetObject(index);
        // The position in the array is the place: index 0 is first place, and the payout looks
        // rewards up by that same index.
        CompetitionPlacing& out = competition.m_Placings[size_t(index)];
        out.m_Zebcoins = placing.Get<int32_t>("reward_zebcoins", 0);
        out.m_LifestylePoints = placing.Get<int32_t>("reward_lp", 0);
        out.m_XP = placing.Get<int32_t>("reward_xp", 0);
    }
}

} // namespace

// Loads once right away, then again whenever the database reports a change. The handler captures
// this, so the object has to stay at its address while the handler is set.
Competitions::Competitions() : m_Database(CString(kDataSetName))
{
    ReloadDataBase();
    m_Database.SetChangedHandler([this](const UpdatableDatabase&) { ReloadDataBase(); });
    s_Instance = this;
}

Competitions::~Competitions()
{
    // Another instance may have registered itself since; its registration must survive this
    // destructor.
    if (s_Instance == this)
        s_Instance = nullptr;
}

const Competition* Competitions::GetCompetition(const Symbol& id) const
{
    // With duplicate ids the first entry wins. The pointer refers into m_Competitions, which
    // ReloadDataBase resizes and overwrites, so don't keep it across a reload.
    for (const Competition& competition : m_Competitions) {
        if (competition.m_ID == id)
            return &competition;
    }
    return nullptr;
}

void Competitions::ReloadDataBase()
{
    // An invalid database leaves the lists of the last good load in place instead of emptying
    // them.
    if (!m_Database.IsValid())
        return;
    const serialization::Object root = m_Database.GetRoot();
    serialization::EnumLayout ageLayout;
    ageLayout.AddBits(kCompetitionsAgeFlags);
    const serialization::BoundEnumLayout ages(ageLayout, m_Database.GetEnum("AgeFlag"));

    const serialization::Array competitions = root.GetArray("competitions");
    m_Competitions.resize(size_t(std::max(competitions.Size(), 0)));
    for (int index = 0; index < int(m_Competitions.size()); ++index)
        ReadCompetition(competitions.GetObject(index), ages, m_Competitions[size_t(index)]);

    // The order of both range lists matters: the placing code takes the first range whose minimum
    // is not above the value. Ranges therefore have to run from the highest minimum down. With
    // minimums 0.5 and 0.0, a value of 0.7 takes the first and 0.3 the second; the other way
    // round, 0.0 would catch both.
    const serialization::Array motives = root.GetArray("motive_impact_ranges");
    m_MotiveImpactRanges.resize(size_t(std::max(motives.Size(), 0)));
    for (int index = 0; index < int(m_MotiveImpactRanges.size()); ++index) {
        const serialization::Object entry = motives.GetObject(index);
        MotiveImpactRange& range = m_MotiveImpactRanges[size_t(index)];
        range.m_MinMotiveLevel = entry.Get<float>("min_motive_level", 0.0f);
        range.m_MaxMotiveLevel = entry.Get<float>("max_motive_level", 0.0f);
        range.m_MinMotiveFactor = entry.Get<float>("min_motive_factor", 0.0f);
        range.m_MaxMotiveFactor = entry.Get<float>("max_motive_factor", 0.0f);
    }

    const serialization::Array hobbies = root.GetArray("hobby_impact_ranges");
    m_HobbyImpactRanges.resize(size_t(std::max(hobbies.Size(), 0)));
    for (int index = 0; index < int(m_HobbyImpactRanges.size()); ++index) {
        const serialization::Object entry = hobbies.GetObject(index);
        HobbyImpactRange& range = m_HobbyImpactRanges[size_t(index)];
        range.m_MinHobbyLevel = entry.Get<float>("min_hobby_level", 0.0f);
        range.m_MaxHobbyLevel = entry.Get<float>("max_hobby_level", 0.0f);
        // The data counts spots from 1, the code counts places from 0: chance_for_spot_1 lands in
        // m_ChanceForSpot[0].
        const char* const spots[kPlaceCount] = { "chance_for_spot_1", "chance_for_spot_2", "chance_for_spot_3",
                                                 "chance_for_spot_4" };
        for (int place = 0; place < kPlaceCount; ++place)
            range.m_ChanceForSpot[place] = entry.Get<float>(spots[place], 0.0f);
    }
    // Fresh data earns a fresh warning if it turns out to hold no competition either.
    m_ReportedEmpty = false;
}

// ---- The schedule ----

int64_t Competitions::NextCompetitionTime(int64_t now, int64_t todaysNine, int64_t saved)
{
    // Steps from the saved start to the next nine o'clock slot. At 08:00, a start older than
    // yesterday's slot gives yesterday's, which has an hour left before it expires; a start from
    // yesterday's slot gives today's; one at today's slot or later gives tomorrow's. From 09:00
    // on, any start before today's slot gives today's, otherwise tomorrow's. A saved 0 means no
    // earlier start and gives today's slot, even if that has already passed.
    const int64_t day = Time::GetDayInSecs();
    if (saved == 0)
        return todaysNine;
    if (todaysNine > now) {
        if (saved < todaysNine - day)
            return todaysNine - day;
        if (saved < todaysNine)
            return todaysNine;
        return todaysNine + day;
    }
    return saved < todaysNine ? todaysNine : todaysNine + day;
}

// Measures the distance from the device's present moment to its nine o'clock and applies it to
// NowUTC, so the result can be compared with the game's own clock even if the device's clock
// differs. At 07:00 the distance is 7200 seconds; at 11:30 it is -9000, and the result lies in the
// past.
int64_t Competitions::GetTodaysNineOClock()
{
    const Time& time = Time::m_Time;
    // The device's clock on its own calendar decides which day it is.
    const int64_t localNow = time.DeviceLocal();
    // localtime_r applies the time zone itself, so the offset has to come off the local time first
    // or it would count twice.
    const std::time_t deviceNow = std::time_t(localNow - Time::GetTzOffset());
    std::tm calendar {};
    int64_t untilNine = 0;
    if (localtime_r(&deviceNow, &calendar) != nullptr) {
        calendar.tm_hour = 9;
        calendar.tm_min = 0;
        calendar.tm_sec = 0;
        // Lets mktime work out whether daylight saving applies at nine. On a changeover day that
        // can differ from the flag localtime_r filled in for the present moment.
        calendar.tm_isdst = -1;
        const std::time_t nine = std::mktime(&calendar);
        // If mktime fails, the distance stays 0 and the slot falls on the present moment.
        untilNine = nine != std::time_t(-1) ? int64_t(nine) - int64_t(deviceNow) : 0;
    } else {
        // A clock the calendar cannot show: the plain seconds of the day.
        const int64_t day = Time::GetDayInSecs();
        // The double remainder keeps the second of the day in 0 to day - 1 even for negative
        // times. With a day of 86400, a local time of -3600 becomes 82800, or 23:00, and the
        // distance is 32400 - 82800 = -50400.
        untilNine = kCompetitionsNineOClock - (((localNow % day) + day) % day);
    }
    return time.NowUTC() + untilNine;
}

// Counts on from the start time in the save, not just from the clock. Calling it again after its
// result has been scheduled can therefore move on by another day.
int64_t Competitions::DetermineTimeForNextCompetition()
{
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    StateDesc state;
    if (save)
        save->GetRewards().GetCompetitionStateDesc(state);
    return NextCompetitionTime(Time::m_Time.NowUTC(), GetTodaysNineOClock(), state.m_StartTime);
}

// Weighted draw that leaves out the previous competition, so the same one does not come twice
// running while there is another to choose. The result points into m_Competitions, and is null
// only when that list is empty.
const Competition* Competitions::DrawNextCompetition(const Competition* previous) const
{
    Random::ChoiceDistribution<int> distribution;
    for (size_t index = 0; index < m_Competitions.size(); ++index) {
        if (previous && m_Competitions[index].m_ID == previous->m_ID)
            continue;
        distribution.Add(CompetitionsWeight(m_Competitions[index].m_Chance), int(index));
    }
    // No candidates although the list has entries means that the previous competition is the only
    // one, so it is offered again.
    if (distribution.GetCount() == 0)
        return m_Competitions.empty() ? nullptr : &m_Competitions.front();
    // A negative slot falls back to the first candidate. Slots and list indexes differ once the
    // previous entry is skipped: if that was index 0, slot 0 holds index 1. Hence the lookup
    // through GetItem.
    const int slot = distribution.GetRandomSlot();
    return &m_Competitions[size_t(distribution.GetItem(size_t(std::max(slot, 0))))];
}

void Competitions::ScheduleCompetition(const Competition* previous, int64_t startTime)
{
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    if (!save)
        return;
    const Competition* next = DrawNextCompetition(previous);
    if (!next) {
        // Nothing to offer: the state stays as it is until data arrives.
        if (!m_ReportedEmpty)
            log::warn.GetStream() << "Competitions: the data holds no competition, none is scheduled\n";
        // Update comes back here on each tick while nothing is scheduled; the flag keeps the
        // warning to one line per load of the data.
        m_ReportedEmpty = true;
        return;
    }
    // The new state is stored first; the save request and the icon refresh follow it.
    save->GetRewards().ScheduleCompetition(next->m_ID, startTime);
    CompetitionsSaveWhenSafe();
    UpdateTownMapIcon();
}

void Competitions::Update()
{
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    if (!save || !save->IsBuildingUnlocked(Symbol(OBJECT_MM_WORLDRECORDCENTER)))
        return;
    SaveGameRewards& rewards = save->GetRewards();
    // One reading for the whole tick.
    StateDesc state;
    rewards.GetCompetitionStateDesc(state);
    // A save with no competition state gets its first one here. The tick ends there because the
    // local state copy is now out of date.
    if (state.m_State == kStateNone) {
        ScheduleCompetition(nullptr, DetermineTimeForNextCompetition());
        return;
    }
    const Competition* competition = GetCompetition(state.m_CompetitionId);
    // Running competitions are not ended by the tick; ShowCompetitionDialog deals with them when
    // the venue is opened. An id that the data no longer holds leaves the state untouched.
    if (!competition || state.m_State != kStateScheduled)
        return;
    const int64_t now = Time::m_Time.NowUTC();
    // Left a whole day unanswered (compared without adding to a start time
    // that a damaged save may hold at the end of the range).
    if (state.m_StartTime < now - Time::GetDayInSecs()) {
        ScheduleCompetition(competition, DetermineTimeForNextCompetition());
        return;
    }
    int pendingPlace = 0;
    // The notice waits until the start has passed, appears once per competition, and holds back
    // while an earlier result is still to be collected at the venue.
    if (state.m_UserNotified || state.m_StartTime >= now ||
        rewards.GetCompetitionCompleteNotificationPending(pendingPlace) != Symbol())
        return;
    MessageBox::CreateMessage(Symbol("STRING_NEW_COMPETITION_AVAILABLE"), Symbol("STRING_NEW_COMPETITION_AVAILABLE_DESC"),
                              Symbol(SOUND_UI_GENERIC_SELECTITEM));
    rewards.SetUserNotifiedAboutCompetition();
    CompetitionsSaveWhenSafe();
}

// ---- The venue ----

void Competitions::ShowCompetitionDialog()
{
    // Handles one thing per visit, in this order: a finished result, a running competition, a
    // scheduled one. A waiting result comes first because EndCompetition has already scheduled the
    // next competition by then.
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    if (!save)
        return;
    SaveGameRewards& rewards = save->GetRewards();
    StateDesc state;
    rewards.GetCompetitionStateDesc(state);
    // The pending result holds just a competition and a place, so the entrant comes from the
    // current state. Scheduling the next competition must leave that Zeb id in place, or the
    // result cannot be paid.
    const IZebObject* zeb = CompetitionsZeb(state.m_ZebId);

    int place = 0;
    const Symbol pending = rewards.GetCompetitionCompleteNotificationPending(place);
    if (pending != Symbol()) {
        // Cleared before the payout, so that opening the venue again cannot pay the same result
        // twice.
        rewards.SetCompetitionCompleteNotificationPending(Symbol(), 0);
        CompetitionsSaveWhenSafe();
        if (zeb) {
            ShowCompetitionCompleteDialog(pending, place, state);
            return;
        }
        // The entrant is gone: the result is dropped unpaid.
    }

    NotificationDirector* director = CompetitionsDirector();
    if (state.m_State == kStateRunning) {
        // Zero also covers an entrant who left the scene or turned to another action. The
        // competition is then cancelled without a result and the next one is scheduled.
        if (GetTimeToCompetitionEnd() > 0) {
            if (director)
                director->AddCompetitionInProgressDialog(state.m_CompetitionId);
        } else {
            EndCompetition(true);
        }
        return;
    }
    if (state.m_State != kStateScheduled)
        return;
    if (rewards.IsNextCompetitionAvailable()) {
        if (director)
            director->AddCompetitionStartDialog(state.m_CompetitionId);
        return;
    }
    int64_t seconds = 0;
    rewards.GetTimeToNextCompetition(seconds);
    // The formatter is given a 32-bit count, so a very distant start is capped at the limit
    // instead of wrapping round.
    const String left =
        StringHelper::GetInstance().TimerStringSingleCharFormat(SaturateToInt32(seconds));
    MessageBox::CreateMessage(Symbol("STRING_NO_COMPETITION_AVAILABLE"),
                              Format(CompetitionsLocalized(Symbol("STRING_NO_COMPETITION_AVAILABLE_DESC")), left),
                              Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

// Without the Zeb in the scene or a save nothing changes, so a competition does not start without
// an entrant. The competition id is not looked up here; the caller must pass a known one.
void Competitions::StartCompetition(const Symbol& competition, const Symbol& zebId)
{
    IZebObject* zeb = CompetitionsZeb(zebId);
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    if (!zeb || !save)
        return;
    save->GetRewards().StartCompetition(competition, zebId);
    CompetitionsSaveWhenSafe();
    zeb->SetupBeingAtWorldRecordCenter();
    UpdateTownMapIcon();
    if (NotificationDirector* director = CompetitionsDirector())
        director->AddCompetitionInProgressDialog(competition);
}

// In milliseconds. A competition has no end time of its own: it lasts as long as the entrant's
// action at the venue. Callers cannot tell finished, interrupted and not running apart, as each
// gives 0.
int64_t Competitions::GetTimeToCompetitionEnd() const
{
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    if (!save)
        return 0;
    StateDesc state;
    save->GetRewards().GetCompetitionStateDesc(state);
    if (state.m_State != kStateRunning)
        return 0;
    IZebObject* zeb = CompetitionsZeb(state.m_ZebId);
    if (!zeb || zeb->GetZebActionID() != Symbol(ACTION_GOTO_WORLD_RECORD_CENTER))
        return 0;
    return zeb->GetCurrentActionTimeLeftMS();
}

void Competitions::Debug_EndCompetition()
{
    EndCompetition(false);
}

void Competitions::Debug_ScheduleCompetitionForNow(const Symbol& competition)
{
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    if (!save)
        return;
    EndCompetition(true);
    // A day before the next start: on offer from now.
    const int64_t start = DetermineTimeForNextCompetition() - 86400;
    // An id that is not in the data falls back to a random draw with no competition left out.
    if (const Competition* named = GetCompetition(competition))
        save->GetRewards().ScheduleCompetition(named->m_ID, start);
    else
        ScheduleCompetition(nullptr, start);
}

// Cancelling just moves on to the next competition. Otherwise the place is drawn now and parked in
// the save, and ShowCompetitionDialog pays it later. An unknown competition id ends nothing and
// schedules nothing.
void Competitions::EndCompetition(bool cancelled)
{
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    if (!save)
        return;
    StateDesc state;
    save->GetRewards().GetCompetitionStateDesc(state);
    const Competition* competition = GetCompetition(state.m_CompetitionId);
    if (!competition)
        return;
    // Before scheduling, which moves the saved start time.
    const int64_t next = DetermineTimeForNextCompetition();
    if (cancelled) {
        ScheduleCompetition(competition, next);
        return;
    }
    // Uses the state copy read above, which still describes the finished competition and its
    // entrant.
    const int place = DetermineCompetitionPlacing(*competition, state);
    save->GetRewards().SetCompetitionCompleteNotificationPending(competition->m_ID, place);

    const IZebObject* zeb = CompetitionsZeb(state.m_ZebId);
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    // An entrant who is no longer in the scene leaves the name in the message empty.
    const String name = record ? record->GetName() : String();
    MessageBox::CreateMessage(Symbol("STRING_COMPETITION_COMPLETE"),
                              Format(CompetitionsLocalized(Symbol("STRING_COMPETITION_COMPLETE_DESC")),
                                     CompetitionsLocalized(competition->m_Title), name),
                              Symbol(SOUND_UI_GENERIC_SELECTITEM));
    // The rewards wait for the player to open the venue.
    ScheduleCompetition(competition, next);
}

// ---- The draw and the payout ----

int Competitions::DetermineCompetitionPlacing(const Competition& competition, const StateDesc& state) const
{
    // These values stand when there is no entrant record; the hobby default also stands when the
    // competition has no linked career or the career cannot be found.
    float hobbyFraction = kDefaultHobbyFraction;
    float motiveAverage = 1.0f;
    const IZebObject* zeb = CompetitionsZeb(state.m_ZebId);
    if (const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr) {
        motiveAverage = record->GetMotiveAverage();
        const CareerFactory* careers = CareerFactory::GetInstance();
        const Career* linked = careers && competition.m_LinkedCareer != Symbol()
                                   ? careers->GetCareerOrHobby(competition.m_LinkedCareer)
                                   : nullptr;
        if (linked) {
            const int levels = linked->GetLevelCount();
            // A damaged save's level may be the largest int: counted wide.
            const int64_t reached = int64_t(record->GetCareerOrHobbyLevel(competition.m_LinkedCareer)) + 1;
            // A definition without levels gives the entrant nothing to stand on.
            hobbyFraction = levels > 0 ? float(reached) / float(levels) : 0.0f;
        }
    }
    Random::ChoiceDistribution<int> distribution;
    BuildCompetitionPlacingDistribution(distribution, hobbyFraction, motiveAverage);
    const int slot = distribution.GetRandomSlot();
    // A negative slot means nothing could be drawn and gives place 0, the first placing.
    return slot < 0 ? 0 : distribution.GetItem(size_t(slot));
}

void Competitions::BuildCompetitionPlacingDistribution(Random::ChoiceDistribution<int>& distribution,
                                                       float hobbyFraction, float motiveAverage) const
{
    // Interpolates linearly within the first range that starts at or below the average. For levels
    // 0.5 to 1.0 and factors 0.6 to 1.0, an average of 0.75 gives 0.6 + 0.25 / 0.5 * 0.4 = 0.8.
    // The maximum is not checked, so a higher average extrapolates. A range's two levels must
    // differ, as their difference is the divisor. Without a match the factor stays 1.
    float motiveFactor = 1.0f;
    for (const MotiveImpactRange& range : m_MotiveImpactRanges) {
        if (range.m_MinMotiveLevel <= motiveAverage) {
            motiveFactor = range.m_MinMotiveFactor + (motiveAverage - range.m_MinMotiveLevel) /
                                                         (range.m_MaxMotiveLevel - range.m_MinMotiveLevel) *
                                                         (range.m_MaxMotiveFactor - range.m_MinMotiveFactor);
            break;
        }
    }
    const HobbyImpactRange* spots = nullptr;
    for (const HobbyImpactRange& range : m_HobbyImpactRanges) {
        if (range.m_MinHobbyLevel <= hobbyFraction) {
            spots = &range;
            break;
        }
    }
    // With no matching range the distribution stays empty, and the caller has to cope with that.
    if (!spots)
        return;
    const float c = motiveFactor;
    const float h = hobbyFraction;
    const float* s = spots->m_ChanceForSpot;
    // With c = 0.8, h = 0.5 and chances 10, 20, 30 and 40, the weights are 4, 8, 12 and 40 + 0.5 *
    // 60 * 0.2 = 46. They add up to 70, the same as with c = 1, as long as none is cut to 0: c
    // shifts weight between places, while h scales the podium's total.
    distribution.Add(CompetitionsWeight(c * h * s[0]), 0);
    distribution.Add(CompetitionsWeight(c * h * s[1]), 1);
    distribution.Add(CompetitionsWeight(c * h * s[2]), 2);
    // A lower motive factor moves weight from the podium to fourth place.
    distribution.Add(CompetitionsWeight(s[3] + h * (s[0] + s[1] + s[2]) * (1.0f - c)), 3);
}

void Competitions::ShowCompetitionCompleteDialog(const Symbol& competitionId, int place, const StateDesc& state)
{
    (void)state;
    // The caller has already cleared the pending result, so a competition that has vanished from
    // the data pays nothing and shows no dialog.
    const Competition* competition = GetCompetition(competitionId);
    if (!competition)
        return;
    const int placings = int(competition->m_Placings.size());
    // Every place but the last counts as a win: with four placings, 0 to 2 win and 3 loses. With a
    // single placing, or none, the losing sound plays.
    sound::GameSoundManager::GetInstance().PlaySound2D(place + 1 < placings
                                                           ? Symbol(SOUND_UI_TOWNLOCATIONS_WORLDRECORDVENUEWIN)
                                                           : Symbol(SOUND_UI_TOWNLOCATIONS_WORLDRECORDVENUELOSE));
    // A place past the placings pays the last one; no placings pay nothing.
    const std::shared_ptr<SaveGame> save = CompetitionsSave();
    if (save && placings > 0) {
        const CompetitionPlacing& paid = competition->m_Placings[size_t(std::clamp(place, 0, placings - 1))];
        const std::wstring& reason = competition->m_TelemetryRewardAction;
        if (paid.m_Zebcoins != 0)
            save->GetProgress().AdjustMoney(paid.m_Zebcoins, reason);
        if (paid.m_LifestylePoints != 0)
            save->AdjustLifestylePoints(paid.m_LifestylePoints, reason);
        if (paid.m_XP != 0)
            save->GetProgress().AdjustMetascoreXP(paid.m_XP, reason);
    }
    // The dialog receives the place as drawn, not the one clamped for the payout.
    if (NotificationDirector* director = CompetitionsDirector())
        director->AddCompetitionCompleteDialog(CompetitionResult { competitionId, place });
}

void Competitions::UpdateTownMapIcon()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return;
    std::vector<MapObject*> venues;
    scene->FindObjectsByType(Symbol(OBJECT_MM_WORLDRECORDCENTER), venues);
    // The icon is touched only when the scene holds exactly one venue; with none or several,
    // nothing changes.
    if (venues.size() == 1 && venues.front())
        venues.front()->SetModeOnTownmapIcon();
}

} // namespace qf::app
