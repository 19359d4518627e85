// A person's career: when it may or should go to work, being at work (walked
// there or sent while away), the end of a work day with pay, experience and
// promotion, joining, leaving and changing levels, the promotion dialog's
// layout and the choice of a career, competing at the record venue, and
// dressing for work and back.
#include "people/live/ZebCareer.h"

#include "people/live/ZebObject.h"

#include "contextmenus/ui/CareerDialog.h"
#include "data/Triggers.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "goals/ICompetitions.h"
#include "goals/GoalType.h"
#include "goals/Hobby.h"
#include "goals/IGoalKeeper.h"
#include "maz/MAZEditor_Simplified.h"
#include "notifications/ui/CareerPromotionDialog.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/LogBuffer.h"
#include "qf/math/Saturate.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerLevel.h"
#include "savegame/CareerRequirement.h"
#include "savegame/DayData.h"
#include "savegame/MotiveFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/WatcherList.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/dialogs/MessageBox.h"
#include "world/model/Model.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace qf::app {

namespace {

constexpr int32_t kCareerMinutesPerDay = 1440;
// Reminders rest this long once shown.
constexpr int64_t kCareerReminderRestSeconds = 10800;
// What the recent-work tests of HasWorkedToday allow.
constexpr int64_t kCareerRecentWorkSeconds = 10801;
// Both recent-work limits are tested with a strict less-than, so the one extra unit lets exactly
// 180 game minutes, like exactly 10800 seconds, still count as recent.
constexpr int32_t kCareerRecentWorkMinutes = 181;
// The completed-phase time a person set up at work starts from.
constexpr int32_t kCareerAtWorkCompletedMS = 1600;
// The school career's level from which the arcade is awarded.
constexpr int kCareerTopSchoolLevel = 6;
// The refresh the game layers are sent after a career change.
constexpr uint8_t kCareerRefreshFlags = 2;
// The same reason text goes with both the XP and the money of a worked day.
constexpr const wchar_t* kCareerFinishedWorkReason = L"Finished Work";
// The dialog that offers a person the careers open to it.
constexpr const char* kCareerSelectionLayout = "hud_career";

// The save that the person's own record belongs to wins over the current one, so changes land in
// the save that holds the person. The result can be null and the callers test it.
SaveGame* CareerSave(const ZebObject& person)
{
    ZebRecord* record = person.GetZebRecord();
    if (record && record->GetSaveGame())
        return record->GetSaveGame();
    return SaveGame::GetCurrent().get();
}

// The scene the person lives in, else the engine's.
ISceneGame* CareerScene(const ZebObject& person)
{
    if (person.GetScene())
        return person.GetScene();
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSceneGame() : nullptr;
}

// Absolute game time in minutes. Without a scene it is 0, which the helpers below read as midnight
// on a Monday.
int32_t CareerGameTimeAbs(const ZebObject& person)
{
    const ISceneGame* scene = CareerScene(person);
    return scene ? scene->GetGameTimeAbs() : 0;
}

// The remainder is taken twice because C++ keeps the sign of the dividend: -30 % 1440 is -30,
// adding 1440 gives 1410, and the second remainder leaves 1410, which is 23:30. Times from 0 up
// come through the second step unchanged.
int32_t CareerMinuteOfDay(int32_t abs)
{
    return ((abs % kCareerMinutesPerDay) + kCareerMinutesPerDay) % kCareerMinutesPerDay;
}

// The weekday of the absolute game minute, as the scene's clock names it.
Symbol CareerGameDay(int32_t abs)
{
    static const SymbolConstant kDays[] = {DAY_MON, DAY_TUE, DAY_WED, DAY_THU, DAY_FRI, DAY_SAT, DAY_SUN};
    // Day 0 is a Monday, so minute 4000 gives 4000 / 1440 = 2 and names Wednesday. A negative day
    // has no entry in the table and yields the empty symbol instead of an index before its start.
    const int32_t day = (abs / kCareerMinutesPerDay) % 7;
    return day < 0 ? Symbol() : Symbol(kDays[day]);
}

// Widens byte by byte for the calls that take wide text, without decoding multi-byte characters.
// The cast to unsigned char keeps bytes above 127 from turning negative on platforms where char is
// signed. A null text gives an empty string.
std::wstring CareerWide(const Symbol& symbol)
{
    const char* text = symbol.c_str();
    std::wstring wide;
    for (const char* c = text; c && *c; ++c)
        wide.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return wide;
}

// A stored HHMM that is a time of day.
bool CareerIsTimeOfDay(int32_t hhmm)
{
    // The range test alone would let 1275 through; its last two digits, 75, are no minutes, so the
    // remainder test rejects it. 2400 is rejected too, so midnight has to be stored as 0.
    return hhmm >= 0 && hhmm <= 2359 && hhmm % 100 <= 59;
}

// The shift of the level (or the career's optional time range of that index)
// in minutes of the day; false when its hours are no time of day, which
// makes the level unworkable.
bool CareerShiftMinutes(const Career& career, const CareerLevel& level, int rangeIndex, int32_t& start, int32_t& end)
{
    // An index outside the career's optional ranges, such as the -1 that LoseJob passes, leaves
    // the level's own hours in force. The two outputs are written only on success, so callers must
    // leave them alone when the result is false.
    int32_t startHHMM = level.GetHoursStart();
    int32_t endHHMM = level.GetHoursEnd();
    if (rangeIndex >= 0 && rangeIndex < career.GetOptionalTimeRangeCount()) {
        startHHMM = career.GetOptionalTimeRange(rangeIndex).m_Start;
        endHHMM = career.GetOptionalTimeRange(rangeIndex).m_End;
    }
    if (!CareerIsTimeOfDay(startHHMM) || !CareerIsTimeOfDay(endHHMM))
        return false;
    start = CareerLevel::MinutesFromHHMM(startHHMM);
    end = CareerLevel::MinutesFromHHMM(endHHMM);
    return true;
}

// The flag of the minute of the day for a shift from start to end: a shift
// that ends before it starts ends on the next day, so its small hours still
// count as late.
int CareerFlagsAt(int32_t minute, int32_t start, int32_t end)
{
    // For a shift from 9:00 to 17:00 (540 to 1020) the minutes 480 to 539 are early, 540 to 659 on
    // time and 660 to 1019 late. Each window includes its first minute and excludes its last
    // bound, so no minute belongs to two of them.
    const bool overnight = end < start;
    const int32_t shiftEnd = overnight ? end + kCareerMinutesPerDay : end;
    // Moves the small hours onto the same scale as the extended end. For 23:00 to 7:00 the start
    // is 1380 and the end 420, so 00:30 becomes 30 + 1440 = 1470, which is below 1380 + 120 = 1500
    // and still on time.
    if (overnight && minute < end)
        minute += kCareerMinutesPerDay;
    if (start - 60 <= minute && minute < start)
        return ZebObject::kWorkTimeEarly;
    if (start <= minute && minute < start + 120)
        return ZebObject::kWorkTimeOnTime;
    if (start + 120 <= minute && minute < shiftEnd)
        return ZebObject::kWorkTimeLate;
    return ZebObject::kWorkTimeNone;
}

// Adds a signed change to a watcher's count. The start of work and of a competition pass 1 and
// their ends pass -1, so a change to one side must be matched on the other or the count drifts.
// Without a save the change is dropped.
void CareerWatch(const ZebObject& person, const Symbol& type, int32_t delta)
{
    if (SaveGame* save = CareerSave(person))
        save->GetGoalList().GetWatcherList().RegisterChange(type, delta);
}

// The same for counts kept per career: the career's symbol is the condition under which the change
// is registered.
void CareerWatchFor(const ZebObject& person, const Symbol& type, const Symbol& career, int32_t delta)
{
    if (SaveGame* save = CareerSave(person))
        save->GetGoalList().GetWatcherList().RegisterConditionalChange(type, career, delta);
}

// The scene's keeper is preferred and the current one is the fallback. Either lookup may come up
// empty, so the caller tests the result.
IGoalKeeper* CareerGoals(const ZebObject& person)
{
    ISceneGame* scene = CareerScene(person);
    IGoalKeeper* keeper = scene ? scene->GetGoalKeeper() : nullptr;
    return keeper ? keeper : IGoalKeeper::GetCurrent();
}

NotificationDirector* CareerDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// Whether the level gives the player anything: something to buy or wear, or
// a fallback reward.
bool CareerLevelUnlocks(const Career* career, int level)
{
    // Asks the promotion dialog's own function, so the layout picked by GetCareerPromotionLayout
    // rests on the same data the dialog works from. One non-empty list or one positive amount
    // among the six results is enough.
    vnstl::vector<CString> images;
    vnstl::vector<CareerPromotionDialog::MAZThumbnail> thumbnails;
    int xp = 0;
    int townValue = 0;
    int lifestylePoints = 0;
    int zebcoins = 0;
    CareerPromotionDialog::GetUnlocks(career, level, images, thumbnails, xp, townValue, lifestylePoints, zebcoins);
    return !images.empty() || !thumbnails.empty() || xp > 0 || townValue > 0 || lifestylePoints > 0 || zebcoins > 0;
}

void CareerSaveWhenSafe()
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

void CareerRefreshTownMapCounts()
{
    GameLayer* layer = GameLayer::GetInstance();
    if (TownMapIconLayer* icons = layer ? layer->GetTownMapIconLayer() : nullptr)
        icons->UpdateTownMapIconZebCounts();
}

// The start-of-work notification for the person's next shift; a level whose
// hours are no time of day gets none, and says so once on the error channel.
void CareerCreateStartWorkAlarm(ZebObject& person)
{
    ZebRecord* record = person.GetZebRecord();
    const Career* career = record ? record->GetCareer() : nullptr;
    ISceneGame* scene = CareerScene(person);
    if (!career || !scene)
        return;
    int32_t start = 0;
    int32_t end = 0;
    if (!CareerShiftMinutes(*career, career->GetLevel(record->GetCareerLevel()), record->GetOptionalStartTimeIndex(),
                            start, end)) {
        log::error.GetStream() << "Career " << career->GetID().c_str() << " level " << record->GetCareerLevel()
                               << ": work hours are no time of day, no work alarm\n";
        return;
    }
    // A negative time means there is no next shift to announce, and no alarm is made.
    const int32_t next = scene->GetNextWorkStartTime(*record);
    if (next < 0)
        return;
    // The game minutes left are multiplied by 60, in 64 bits so that the product cannot overflow.
    // With the next shift at 1500 and the clock at 1380, 120 minutes remain and 7200 is passed.
    scene->CreateStartWorkAlarm(&person, float(int64_t(next - CareerGameTimeAbs(person)) * 60));
}

// The needs catch up on the time since the last tick, and a pending
// inspiration fills them, before the person leaves for a long phase.
void CareerCatchUpNeeds(ZebObject& person)
{
    // The clock counts seconds while the needs are updated in milliseconds, hence the factor of
    // 1000.
    const int64_t now = Time::Get().NowUTC() * 1000;
    if (now > person.m_LastUpdateTime) {
        const int64_t elapsed = now - person.m_LastUpdateTime;
        // UpdateMotives takes 32 bits, and about 24.8 days of milliseconds already exceed them, so
        // a long absence has to be saturated before the call.
        person.UpdateMotives(SaturateToInt32(elapsed));
    }
    // Set even when the clock has gone backwards. The needs are left alone in that case, but the
    // next update counts from the new time and not from a moment still in the future.
    person.m_LastUpdateTime = now;
    person.MaybeInspireOnLoad();
}

// Empties the queue and puts the action in it with its current phase replaced
// by the phase of the kind, at that phase's position, as begun.
void CareerQueueInPhase(ZebObject& person, const Symbol& actionId, MapObject* target, const Symbol& phaseKind)
{
    // The queue is emptied before the action is looked up, so an action the factory does not know
    // leaves the person with nothing queued.
    person.ClearActionQueue();
    const Action* action = ActionFactory::GetInstance() ? ActionFactory::GetInstance()->GetAction(actionId) : nullptr;
    if (!action)
        return;
    auto entry = std::make_shared<ActionData>(action);
    entry->m_Arg1 = target;
    entry->m_Arg6 = -1;
    // A new entry's phase index may be negative; it is raised to 0 so that the phase put in below
    // stands at a valid position. Only the current phase is replaced, and the index stays as it
    // was.
    entry->m_PhaseIndex = std::max(entry->m_PhaseIndex, 0);
    entry->m_CurrentPhase = Phase(phaseKind);
    entry->m_AlreadyBegun = true;
    // The entry goes straight into the person's queue, so the changed flag has to be set by hand
    // next to it.
    person.m_ActionQueue.push_back(entry);
    person.m_QueueChanged = true;
}

// The wait for a whole phase away from the lot, without an animation.
void CareerWaitAway(ZebObject& person, int32_t durationMS)
{
    // Clears what the previous phase left behind (animation, loop, support model and deadline)
    // before ZebFeedback starts the new wait. ZebFeedback must stay last, or the resets would wipe
    // out what it sets up.
    person.m_FeedbackAnim = Symbol();
    person.m_FeedbackAnimLoops = false;
    person.m_FeedbackAnimIndex = -1;
    person.m_FeedbackAnimVariation = -1;
    person.ReleaseSupportModel();
    person.m_StateDeadline = -1;
    person.ZebFeedback(Symbol(), TimeValue(durationMS, Denomination::kMilliseconds));
}

} // namespace

// Keeps a reference to the person, who must therefore outlive this object.
ZebCareer::ZebCareer(ZebObject& person) : m_Person(person) {}

// Looked up anew on each call and not cached. It can be null, so the methods here test it before
// use.
ZebRecord* ZebCareer::Record() const { return m_Person.GetZebRecord(); }

// ---- When to go to work ----

int ZebCareer::GetTimeFlags() const
{
    // Each test that fails answers none: no career, a locked workplace, a day already worked, a
    // weekday the level does not work, or hours that are no time of day. Only then does the minute
    // of the day decide, through CareerFlagsAt.
    const ZebRecord* record = Record();
    const Career* career = record ? record->GetCareer() : nullptr;
    if (!career)
        return ZebObject::kWorkTimeNone;
    const SaveGame* save = CareerSave(m_Person);
    if (!save || !save->IsBuildingUnlocked(career->GetWorkplaceObjectType()) || m_Person.HasWorkedToday())
        return ZebObject::kWorkTimeNone;
    const int32_t abs = CareerGameTimeAbs(m_Person);
    const CareerLevel level = career->GetLevel(record->GetCareerLevel());
    const DayData* days = DayData::m_Instance;
    // The level's working days are a bit mask, and today's bit must be among them. Without the day
    // data no day counts as a working day.
    if (!days || (days->GetFlagFromDay(CareerGameDay(abs)) & level.GetDayFlags()) == 0)
        return ZebObject::kWorkTimeNone;
    int32_t start = 0;
    int32_t end = 0;
    if (!CareerShiftMinutes(*career, level, record->GetOptionalStartTimeIndex(), start, end))
        return ZebObject::kWorkTimeNone;
    return CareerFlagsAt(CareerMinuteOfDay(abs), start, end);
}

bool ZebCareer::HasWorkedToday() const
{
    const ZebRecord* record = Record();
    if (!record)
        return false;
    const Time& time = Time::Get();
    // Three tests follow, from the real clock to the game clock, and one hit is enough. This first
    // one makes any start within the last three real hours count, even across midnight.
    const int64_t sinceWorked = time.NowUTC() - record->GetLastTimeWorked();
    if (sinceWorked < kCareerRecentWorkSeconds)
        return true;
    // Work began today when no more time has passed since then than since local midnight. At 15:00
    // the day is 54000 seconds old: work begun 20000 seconds ago was today, work begun 60000
    // seconds ago was yesterday.
    if (time.NowLocal() - time.GetStartOfDayLocal() >= sinceWorked)
        return true;
    const int32_t started = record->GetAbsTimeStartedWork();
    // -1 stands for no recorded start on the game clock.
    if (started == -1)
        return false;
    const int32_t now = CareerGameTimeAbs(m_Person);
    const int32_t midnight = now - CareerMinuteOfDay(now);
    // With the clock at 3000 the last game midnight was 2880. A start at 2850 lies before it but
    // only 150 minutes back, so it still counts; a start at 2700 is 300 minutes back and does not.
    return int64_t(now) - started < kCareerRecentWorkMinutes || started >= midnight;
}

bool ZebCareer::CanGotoWork() const
{
    const Career* career = Record() ? Record()->GetCareer() : nullptr;
    const SaveGame* save = CareerSave(m_Person);
    if (!career || !save || !save->IsBuildingUnlocked(career->GetWorkplaceObjectType()))
        return false;
    // Late does not qualify. For a start at 9:00 the person may set out from 8:00 to 10:59, and
    // not while already at work.
    const int flags = m_Person.GetTimeFlags();
    return (flags == ZebObject::kWorkTimeEarly || flags == ZebObject::kWorkTimeOnTime) && !m_Person.IsWorking();
}

// Applies the tests of CanGotoWork and adds the rest period after a shown reminder, so a person
// may be able to go to work while no message is due.
bool ZebCareer::GoToWorkMessageNeeded()
{
    // Asked of every person every tick: most have no career, and nothing
    // else is read for them.
    const ZebRecord* record = Record();
    const Career* career = record ? record->GetCareer() : nullptr;
    if (!career || m_Person.IsWorking() || !m_Person.IsGoToWorkMessageAllowed())
        return false;
    const SaveGame* save = CareerSave(m_Person);
    if (!save || !save->IsBuildingUnlocked(career->GetWorkplaceObjectType()))
        return false;
    const int flags = m_Person.GetTimeFlags();
    return flags == ZebObject::kWorkTimeEarly || flags == ZebObject::kWorkTimeOnTime;
}

bool ZebCareer::IsGoToWorkMessageAllowed()
{
    // The stored value is the UTC second until which reminders rest. A person without a valid
    // record, or one never reminded, reads 0 and is allowed at once. SetCareer writes 0 to end the
    // rest early.
    const int64_t shownUntil =
        m_Person.HasValidRecord()
            ? m_Person.GetRecord().GetState().Get<int64_t>(ZebObject::kGoToWorkMessageKey, 0)
            : int64_t(0);
    return shownUntil < Time::Get().NowUTC();
}

void ZebCareer::GotoWorkMessageShown()
{
    m_Person.SetPersistentValue(ZebObject::kGoToWorkMessageKey,
                                int64_t(Time::Get().NowUTC() + kCareerReminderRestSeconds));
}

// Only the career comes from the argument; the level and the optional time range are those in the
// person's record. An unknown career, a missing record or unusable hours give a default TimeValue.
TimeValue ZebCareer::GetWorkDuration(const Symbol& careerId) const
{
    const CareerFactory* careers = CareerFactory::GetInstance();
    const Career* career = careers ? careers->GetCareer(careerId) : nullptr;
    if (!career || !Record())
        return TimeValue();
    int32_t start = 0;
    int32_t end = 0;
    if (!CareerShiftMinutes(*career, career->GetLevel(Record()->GetCareerLevel()),
                            Record()->GetOptionalStartTimeIndex(), start, end))
        return TimeValue();
    // A shift that passes midnight comes out negative: 22:00 to 6:00 is 360 - 1320 = -960, and
    // adding a day makes it 480 minutes.
    int32_t minutes = end - start;
    if (minutes < 0)
        minutes += kCareerMinutesPerDay;
    // The ratio serves as the real milliseconds per game minute. The product is taken in 64 bits.
    return TimeValue(int64_t(minutes) * Tweaks::GAME_TIME_RATIO, Denomination::kMilliseconds);
}

// A career may bring its own work action; without one, or without a career, the general one is
// used.
Symbol ZebCareer::GetWorkAction() const
{
    const Career* career = Record() ? Record()->GetCareer() : nullptr;
    if (career && int(career->GetActionID()) != 0)
        return career->GetActionID();
    return Symbol(ACTION_GOTOWORK);
}

// Compares object types and not one particular building, so every object of the workplace's type
// is accepted.
bool ZebCareer::IsPlaceForWork(const MapObject* object) const
{
    const Career* career = Record() ? Record()->GetCareer() : nullptr;
    return career && object && object->GetType() == career->GetWorkplaceObjectType();
}

// The map location in the record is the only mark of being at work. PerformPhaseWork sets it and
// PerformPhaseWorkEnd puts the home back, so code that moves a person must keep it right.
bool ZebCareer::IsWorking() const
{
    return Record() && Record()->GetMapLocation() == Symbol(WORK);
}

bool ZebCareer::IsCompeting() const
{
    return Record() && Record()->GetMapLocation() == Symbol(WORLDRECORDVENUE);
}

// ---- At work ----

void ZebCareer::PerformPhaseWork(bool force)
{
    // Someone already at work is left alone, which keeps the watcher from counting them twice.
    // SetupBeingAtWork passes force because the record may already say work while the rest of the
    // state still has to be set.
    if (!Record() || (m_Person.IsWorking() && !force))
        return;
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    ISceneGame* scene = CareerScene(m_Person);
    if (motives && scene && Record()->GetMotiveLevel(Symbol(MOTIVE_HYGIENE)) <= motives->m_Low)
        scene->CompleteEvent(Symbol(GOAL_WORKSMELLY), &m_Person);
    Record()->SetMapLocation(Symbol(WORK));
    // The start is noted on the game clock and on the real clock, because HasWorkedToday reads
    // both.
    Record()->SetAbsTimeStartedWork();
    Record()->SetLastTimeWorked(Time::Get().NowUTC());
    CareerWatch(m_Person, Symbol(WATCHERTYPE_ZEBATWORK), 1);
}

void ZebCareer::SetupBeingAtWork()
{
    const Career* career = Record() ? Record()->GetCareer() : nullptr;
    if (!career)
        return;
    const int32_t duration = m_Person.GetWorkDuration(career->GetID()).GetMilliseconds();
    // A person already in the work phase keeps its queue. Otherwise the queue is replaced by the
    // work action, placed directly in its work phase, with the career's building as target, or
    // null without a scene.
    if (m_Person.GetZebPhaseID() != Symbol(PHASE_WORK)) {
        ISceneGame* scene = CareerScene(m_Person);
        CareerQueueInPhase(m_Person, m_Person.GetWorkAction(), scene ? scene->FindCareerRabbitHole(career) : nullptr,
                           Symbol(PHASE_WORK));
    }
    m_Person.m_CompletedPhaseTime = kCareerAtWorkCompletedMS;
    m_Person.m_PhaseElapsedTime = 0;
    m_Person.m_PhaseLength = duration;
    // The needs are brought up to date before the long wait begins, so the time before the shift
    // is settled separately from it.
    CareerCatchUpNeeds(m_Person);
    CareerWaitAway(m_Person, duration);
    // Must precede Serialize, so that the saved person already has the work location and start
    // times.
    m_Person.PerformPhaseWork(true);
    m_Person.Serialize(true);
    CareerRefreshTownMapCounts();
    CareerSaveWhenSafe();
}

void ZebCareer::PerformPhaseWorkEnd()
{
    if (!Record())
        return;
    // A shift that was interrupted or ended early earns nothing: no pay, no experience and no
    // progress towards the next level.
    const bool counts =
        !m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted | ZebObject::kRuntimeFlagEndedEarly);
    CareerWatch(m_Person, Symbol(WATCHERTYPE_ZEBATWORK), -1);
    Record()->SetMapLocation(Record()->GetHome());
    m_Person.PutOnHomeClothes();
    if (counts) {
        m_Person.CareerDayWorked();
    } else {
        // The day was not worked: it may be worked again.
        const long long previous = Record()->GetPreviousLastTimeWorked();
        Record()->SetLastTimeWorked(previous);
    }
    if (ISceneGame* scene = CareerScene(m_Person))
        scene->FlagZebForBackgroundAddition(&m_Person);
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    m_Person.Serialize(true);
    // Comes after CareerDayWorked, which may have promoted the person: the alarm then follows the
    // hours of the new level.
    CareerCreateStartWorkAlarm(m_Person);
    CareerRefreshTownMapCounts();
}

void ZebCareer::CareerDayWorked()
{
    const Career* career = Record() ? Record()->GetCareer() : nullptr;
    if (!career)
        return;
    // Taken before any promotion below, so the day is paid at the level it was worked on.
    const CareerLevel level = career->GetLevel(Record()->GetCareerLevel());
    const float modifier = m_Person.IsCurrentActionPlatinum() ? float(Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER) : 1.0f;
    // The fraction is cut off, not rounded: a modifier of 1.5 on 25 XP would give 37.5 and award
    // 37. The money is worked out the same way.
    const int xp = int(modifier * float(level.GetXP()));
    const std::wstring reason(kCareerFinishedWorkReason);
    m_Person.AdjustXP(xp, &reason);
    Record()->AdjustCareerLevelProgress(level.GetAttendanceRate());
    const int money = int(modifier * float(level.GetIncome()));
    if (SaveGame* save = CareerSave(m_Person))
        save->GetProgress().AdjustMoney(money, kCareerFinishedWorkReason);
    Record()->CareerDayWorked();
    const int missed = Record()->GetCareerDaysMissed();
    // Read after the record has been told of this day. Counts of 2, 5, 8 and so on leave remainder
    // 2, so every third worked day takes one missed day off, never going below zero.
    if (Record()->GetCareerDaysWorked() % 3 == 2 && missed > 0)
        Record()->SetCareerDaysMissed(missed - 1);
    if (ISceneGame* scene = CareerScene(m_Person))
        scene->PostPayMessageBox(&m_Person, money, xp);
    if (Record()->GetMapLocation() != Record()->GetHome())
        Record()->SetMapLocation(Record()->GetHome());
    const int levelIndex = Record()->GetCareerLevel();
    // Promotion comes last because SetCareer clears the counts of worked and missed days used
    // above. The optional time range is kept, and the limit test guards the addition against
    // overflow.
    if (m_Person.CareerPassNextLevelRequirements() && levelIndex < INT32_MAX)
        m_Person.SetCareer(career->GetID(), levelIndex + 1, Record()->GetOptionalStartTimeIndex());
    CareerSaveWhenSafe();
}

bool ZebCareer::CareerPassNextLevelRequirements() const
{
    const Career* career = Record() ? Record()->GetCareer() : nullptr;
    if (!career)
        return false;
    const int level = Record()->GetCareerLevel();
    // At the top level there is nothing to move up to: with ten levels, index 9 gives 9 + 1 >= 10.
    // The sum is taken in 64 bits so that a huge level cannot overflow.
    if (int64_t(level) + 1 >= int64_t(career->GetLevelCount()))
        return false;
    const CareerLevel next = career->GetLevel(level + 1);
    // Every requirement of the next level must hold; a level without requirements depends on
    // progress alone.
    for (int index = 0; index < next.GetRequirementCount(); ++index)
        if (!next.GetRequirement(index).IsSatisfied(*Record()))
            return false;
    // An exact comparison: progress has to stand at precisely 1, and 0.99 is not enough.
    return Record()->GetCareerLevelProgress() == 1.0f;
}

// ---- Joining, leaving, promotion and demotion ----

void ZebCareer::SetCareer(const Symbol& careerId, int level, int optionalStartTimeIndex)
{
    if (!Record())
        return;
    ZebRecord& record = *Record();
    // The old id, level and time range are copied first because the record is overwritten below,
    // while the watchers, telemetry and dialogs still need both sides of the change.
    const Symbol oldId = record.GetCareerID();
    const int oldLevel = record.GetCareerLevel();
    const int oldIndex = record.GetOptionalStartTimeIndex();
    const bool careerChanged = careerId != oldId;
    // Setting what is already set has no effects at all; in particular it does not clear the day
    // counts.
    if (!careerChanged && level == oldLevel && optionalStartTimeIndex == oldIndex)
        return;
    const CareerFactory* careers = CareerFactory::GetInstance();
    // A career the data does not hold is passed over as no career.
    const Career* oldCareer = careers && oldId != Symbol(CAREER_NONE) ? careers->GetCareer(oldId) : nullptr;
    const Career* newCareer = careers && careerId != Symbol(CAREER_NONE) ? careers->GetCareer(careerId) : nullptr;
    ISceneGame* scene = CareerScene(m_Person);
    SaveGame* save = CareerSave(m_Person);

    // The alarm belongs to the old shift. A new one is made below only on joining a career; after
    // a promotion at the end of a shift, PerformPhaseWorkEnd makes it.
    if (scene)
        scene->CancelWorkAlarm(&m_Person);
    m_Person.SetPersistentValue(ZebObject::kGoToWorkMessageKey, int64_t(0));
    if (oldCareer && careerChanged) {
        // The career being left is written once more, one level lower but not below 0, so level 4
        // is written as 3. This has to come before the new career is set, which would otherwise be
        // overwritten.
        record.SetCareer(oldId, std::max(oldLevel - 1, 0), oldIndex, true);
        if (save)
            save->GetTelemetry().LogCareerChangeTelemetry(CareerWide(oldId), oldLevel, L"Q");
    }
    const bool levelChanged = level != oldLevel;
    record.SetCareer(careerId, level, optionalStartTimeIndex, careerChanged || levelChanged);
    record.SetCareerRequested(Symbol());

    IGoalKeeper* goals = CareerGoals(m_Person);
    if (goals)
        goals->CheckSpecialGoalTypeComplete(CareerOrHobbyLevel);
    if (careerChanged) {
        // The two watcher changes keep a count of who holds each career. A first job only adds 1,
        // quitting to no career only takes 1 off, and a switch does both.
        if (newCareer) {
            if (goals)
                goals->CheckGoalComplete(careerId, GetJob);
            if (scene)
                scene->CompleteEvent(Symbol(GOAL_TUTE_GET_1_JOB), &m_Person);
            CareerWatchFor(m_Person, Symbol(WATCHERTYPE_ZEBSHAVECAREERX), careerId, 1);
            if (save)
                save->GetTelemetry().LogCareerChangeTelemetry(CareerWide(careerId), level, L"N");
        }
        if (oldCareer)
            CareerWatchFor(m_Person, Symbol(WATCHERTYPE_ZEBSHAVECAREERX), oldId, -1);
    }
    if (careerChanged || levelChanged) {
        // The last level's index is the level count less one, so index 9 is the top of ten. The
        // holder count drops on leaving the top and rises on reaching it, while the reached count
        // only ever rises here.
        if (oldCareer && int64_t(oldLevel) + 1 == int64_t(oldCareer->GetLevelCount()))
            CareerWatchFor(m_Person, Symbol(WATCHERTYPE_ZEBSHAVECAREERXHIGHEST), oldId, -1);
        if (newCareer && int64_t(level) + 1 == int64_t(newCareer->GetLevelCount())) {
            CareerWatchFor(m_Person, Symbol(WATCHERTYPE_ZEBSHAVECAREERXHIGHEST), careerId, 1);
            CareerWatchFor(m_Person, Symbol(WATCHERTYPE_REACHEDCAREERXHIGHEST), careerId, 1);
        }
    }
    // Only a rise within the same career is a promotion; joining another career at a higher level
    // shows no promotion dialog and unlocks nothing.
    if (!careerChanged && newCareer && level > oldLevel) {
        if (save)
            save->GetTelemetry().LogCareerLevelUpTelemetry(CareerWide(careerId), level);
        if (NotificationDirector* director = CareerDirector())
            director->AddCareerPromotionDialog(&m_Person, careerId);
        const CareerLevel reached = newCareer->GetLevel(level);
        const Symbol unlock = reached.GetUnlockEvent();
        // The unlocks go through the trigger store, whose readers (shops,
        // menus, the promotion dialog) would not see a record written to the
        // save behind its back.
        Triggers& triggers = Triggers::Get();
        Symbol value;
        if (save && int(unlock) != 0) {
            // An unlock that is already active cannot be given again, so the level's fallback XP
            // and town value are paid instead, each only if positive.
            if (triggers.IsActive(unlock, value)) {
                if (reached.GetUnlockXPFallback() > 0)
                    save->GetProgress().AdjustMetascoreXP(reached.GetUnlockXPFallback(), CareerWide(careerId));
                if (reached.GetUnlockTVFallback() > 0)
                    save->GetBuildings().AdjustTownmapValue(reached.GetUnlockTVFallback());
            } else {
                triggers.AddPermanent(unlock);
            }
        }
        const Symbol timer(EVENT_UNLOCK_TOP_SCHOOL_TIMER);
        const Symbol awarded(EVENT_UNLOCK_TOP_SCHOOL_AWARDED);
        // Given once: the timer must be running and the award not yet made. Removing the timer and
        // storing the award permanently keeps later promotions from repeating it.
        if (save && careerId == Symbol(CAREER_SCHOOL_STUDENT) && level >= kCareerTopSchoolLevel &&
            triggers.IsActive(timer, value) && !triggers.IsActive(awarded, value)) {
            triggers.Remove(timer);
            triggers.AddPermanent(awarded);
            MessageBox::CreateMessage(Symbol(STRING_CONGRATULATIONS), Symbol(STRING_DANCE_ARCADE_UNLOCKED),
                                      Symbol(SOUND_UI_GENERIC_SELECTITEM));
        }
    }
    // A career without a demotion layout has nothing to show, so the drop in level passes without
    // a dialog.
    if (!careerChanged && newCareer && level < oldLevel && !newCareer->GetDemotionLayout().empty()) {
        if (NotificationDirector* director = CareerDirector())
            director->AddCareerDemotionDialog(&m_Person);
    }
    // Both counts start again after any change that gets this far, even one of the time range
    // alone.
    record.SetCareerDaysWorked(0);
    record.SetCareerDaysMissed(0);
    if (careerChanged && newCareer)
        CareerCreateStartWorkAlarm(m_Person);
    // Sent at the end, so that the layers refresh from the finished state.
    if (GameLayer* layer = GameLayer::GetInstance())
        layer->SendEventToGameLayers(RefreshEvent(kCareerRefreshFlags));
}

void ZebCareer::LoseJob()
{
    // Someone at work keeps the career; only the work clothes mark is taken away. Elsewhere the
    // job is dropped, with -1 for no optional time range.
    if (!m_Person.IsWorking())
        m_Person.SetCareer(Symbol(CAREER_NONE), 0, -1);
    m_Person.SetWearingWorkClothes(false);
}

CString ZebCareer::GetCareerDemotionLayout() const
{
    const Career* career = Record() ? Record()->GetCareer() : nullptr;
    return career ? career->GetDemotionLayout() : CString();
}

CString ZebCareer::GetCareerPromotionLayout(const Symbol& careerOrHobby) const
{
    if (!Record())
        return CString();
    const Career* career = Record()->GetCareer();
    int level = Record()->GetCareerLevel();
    // The symbol names either the person's own career or a hobby. In the second case both the
    // definition and the level come from the hobby, and an unknown one ends in an empty layout.
    if (!career || career->GetID() != careerOrHobby) {
        // A hobby's levels are those of its own career definition.
        const Hobby hobby = Record()->GetHobby(careerOrHobby);
        const CareerFactory* careers = CareerFactory::GetInstance();
        career = hobby.IsValid() && careers && int(careerOrHobby) != 0 ? careers->GetHobby(careerOrHobby) : nullptr;
        level = hobby.GetCurrentLevel();
    }
    if (!career)
        return CString();
    // Two questions choose among four layouts: whether the level reached unlocks something, and
    // whether the one after it will.
    const bool now = CareerLevelUnlocks(career, level);
    const bool next = level < INT32_MAX && CareerLevelUnlocks(career, level + 1);
    if (now && next)
        return career->GetPromotionLayoutWithUnlockAndNext();
    if (now)
        return career->GetPromotionLayoutWithUnlock();
    if (next)
        return career->GetPromotionLayoutWithNext();
    return career->GetPromotionLayout();
}

// ---- Choosing a career ----

void ZebCareer::StartCareerSelection(ZebObject* zeb)
{
    if (!zeb)
        return;
    // There is no changing careers during a shift; the progress of the current action is shown
    // instead.
    if (zeb->IsWorking()) {
        zeb->DisplayActionProgressPanel();
        return;
    }
    const std::shared_ptr<CareerDialog> dialog =
        UILayoutFactory::CreateLayoutOfType<CareerDialog>(CString(kCareerSelectionLayout));
    if (!dialog)
        return;
    // Setup fills the dialog and must run before HasCareers is asked. A dialog without careers is
    // never queued and is released on return.
    dialog->Setup(zeb);
    NotificationDirector* director = CareerDirector();
    if (director && dialog->HasCareers())
        director->AddNotification(dialog);
}

// ---- Competing at the record venue ----

void ZebCareer::SetupBeingAtWorldRecordCenter()
{
    if (!Record())
        return;
    // The competition's length is multiplied by 1000 for the millisecond wait and saturated to fit
    // 32 bits.
    const int32_t duration = SaturateToInt32(ICompetitions::GetCompetitionDuration() * 1000);
    if (m_Person.GetZebPhaseID() != Symbol(PHASE_COMPETE))
        CareerQueueInPhase(m_Person, Symbol(ACTION_GOTO_WORLD_RECORD_CENTER), nullptr, Symbol(PHASE_COMPETE));
    m_Person.m_CompletedPhaseTime = 0;
    m_Person.m_PhaseElapsedTime = 0;
    m_Person.m_PhaseLength = duration;
    CareerCatchUpNeeds(m_Person);
    CareerWaitAway(m_Person, duration);
    // Set before Serialize, so that the saved person is already at the venue. This is the mark
    // IsCompeting reads.
    Record()->SetMapLocation(Symbol(WORLDRECORDVENUE));
    CareerWatch(m_Person, Symbol(WATCHERTYPE_ZEBCOMPETING), 1);
    m_Person.Serialize(true);
    CareerSaveWhenSafe();
}

void ZebCareer::PerformPhaseCompeteEnd()
{
    if (!Record())
        return;
    // Unlike a broken-off work day, the outcome is not judged here but handed to EndCompetition.
    // The return home happens either way.
    const bool aborted =
        m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted | ZebObject::kRuntimeFlagEndedEarly);
    CareerWatch(m_Person, Symbol(WATCHERTYPE_ZEBCOMPETING), -1);
    Record()->SetMapLocation(Record()->GetHome());
    if (ICompetitions* competitions = ICompetitions::GetInstance())
        competitions->EndCompetition(aborted);
    if (ISceneGame* scene = CareerScene(m_Person))
        scene->FlagZebForBackgroundAddition(&m_Person);
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_IDLE));
    m_Person.Serialize(true);
}

// ---- Work clothes ----

void ZebCareer::SetWearingWorkClothes(bool on)
{
    if (Record())
        Record()->GetZebObject().Set<int32_t>("appearance_state", on ? 2 : 0);
}

bool ZebCareer::IsWearingWorkClothes() const
{
    if (!Record())
        return false;
    const serialization::Object zeb = Record()->GetZebObject();
    // State 3 always counts as dressed. State 2 counts if the phase asks for no costume, or if the
    // stored outfit is the one it asks for; a phase with a different costume answers false, so the
    // person can be dressed again.
    switch (zeb.Get<int32_t>("appearance_state", 0)) {
    case 3:
        return true;
    case 2: {
        const Symbol costume = m_Person.GetZebPhase().GetCostume();
        return int(costume) == 0 || zeb.Get<Symbol>("appearance_outfit", Symbol()) == costume;
    }
    default:
        return false;
    }
}

bool ZebCareer::GetWorkOutfit(MAZDescription& description, bool& isFullOutfit) const
{
    // Both outputs are reset first, so a false result never leaves the caller with old values.
    isFullOutfit = false;
    description = MAZDescription();
    if (!Record())
        return false;
    const serialization::Object zeb = Record()->GetZebObject();
    Symbol costume = m_Person.GetZebPhase().GetCostume();
    // Without a costume from the phase, an active person with a career gets the level's outfit.
    // Otherwise the stored appearance type is used, and after that the stored outfit.
    if (int(costume) == 0) {
        const Career* career = Record()->GetCareer();
        if (m_Person.m_Active && career) {
            description = career->GetLevel(Record()->GetCareerLevel()).GetOutfit();
            return true;
        }
        if (zeb.HasField("appearance_maz_type")) {
            const MAZDescription::Type type = MAZDescription::GetMAZType(zeb, "appearance_maz_type");
            isFullOutfit = type == MAZDescription::Naked;
            description = Record()->GetMAZDescription(type);
            return true;
        }
        costume = zeb.Get<Symbol>("appearance_outfit", Symbol());
    }
    if (int(costume) == 0)
        return false;
    description = MAZEditor_Simplified(*Record(), 0).GetOutfitDescription(costume);
    return true;
}

void ZebCareer::PutOnWorkClothes()
{
    if (!Record())
        return;
    serialization::Object zeb = Record()->GetZebObject();
    const Phase& phase = m_Person.GetZebPhase();
    const Action* action = m_Person.GetAction();
    Symbol costume = phase.GetCostume();
    Symbol hobby = phase.UseHobbyClothes() && action ? action->GetLearningHobby() : Symbol();
    bool hasType = phase.HasMAZType();
    MAZDescription::Type type = phase.GetMAZType();
    // Only a phase that names no costume, hobby or type falls back on the stored fields, which the
    // previous call wrote at its end.
    if (int(costume) == 0 && int(hobby) == 0 && !hasType) {
        // A restored person dresses as it was.
        costume = zeb.Get<Symbol>("appearance_outfit", Symbol());
        hobby = zeb.Get<Symbol>("appearance_hobby", Symbol());
        hasType = zeb.HasField("appearance_maz_type");
        if (hasType)
            type = MAZDescription::GetMAZType(zeb, "appearance_maz_type");
    }
    MAZEditor_Simplified editor(*Record(), 0);
    // A costume goes first. A type alone applies no outfit, since the person's own look of that
    // type is shown. After these come the hobby's outfit at the person's hobby level and then the
    // career's.
    if (int(costume) != 0) {
        editor.ApplyOutfit(costume);
    } else if (!hasType) {
        const CareerFactory* careers = CareerFactory::GetInstance();
        const Career* hobbyCareer = careers && int(hobby) != 0 ? careers->GetHobby(hobby) : nullptr;
        if (hobbyCareer)
            editor.ApplyOutfit(hobbyCareer->GetLevel(Record()->GetHobbyLevel(hobby)).GetOutfit());
        else if (const Career* career = Record()->GetCareer())
            editor.ApplyOutfit(career->GetLevel(Record()->GetCareerLevel()).GetOutfit());
    }
    const MAZDescription::Type shown = hasType ? type : MAZDescription::Default;
    if (Model* model = m_Person.GetModel())
        model->SetZebAppearance(editor.GetDescription(shown), shown == MAZDescription::Naked ? 3 : 2, 0);
    // The choice is stored so that a restored person can be dressed the same way. The type is
    // unset when there is none, because readers test whether the field exists and not its value.
    zeb.Set("appearance_outfit", costume);
    zeb.Set("appearance_hobby", hobby);
    if (hasType)
        zeb.Set<int32_t>("appearance_maz_type", int32_t(type));
    else
        zeb.Unset("appearance_maz_type");
    // The effects are removed and the held buffs' own are put back, as they belong to the look
    // that was just replaced.
    m_Person.RemoveAllParticleFx();
    m_Person.ReapplyBuffFX();
    m_Person.SetWearingWorkClothes(true);
}

void ZebCareer::PutOnHomeClothes()
{
    if (!Record())
        return;
    if (Model* model = m_Person.GetModel()) {
        model->SetZebAppearance(Record()->GetMAZDescription(MAZDescription::Default), 0, 0);
        m_Person.RemoveAllParticleFx();
        m_Person.ReapplyBuffFX();
    }
    m_Person.SetWearingWorkClothes(false);
    serialization::Object zeb = Record()->GetZebObject();
    // Forgetting the outfit, hobby and type keeps the next PutOnWorkClothes from dressing the
    // person in an old choice. This is done even when there is no model.
    zeb.Set("appearance_outfit", Symbol());
    zeb.Set("appearance_hobby", Symbol());
    zeb.Unset("appearance_maz_type");
}

// ---- The person's career operations ----

int ZebObject::GetTimeFlags() const { return m_Career->GetTimeFlags(); }
// ZebCareer often calls back through these forwards instead of its own methods, so a change made
// here also alters its own steps.
bool ZebObject::HasWorkedToday() const { return m_Career->HasWorkedToday(); }
bool ZebObject::CanGotoWork() const { return m_Career->CanGotoWork(); }
bool ZebObject::GoToWorkMessageNeeded() { return m_Career->GoToWorkMessageNeeded(); }
bool ZebObject::IsGoToWorkMessageAllowed() { return m_Career->IsGoToWorkMessageAllowed(); }
void ZebObject::GotoWorkMessageShown() { m_Career->GotoWorkMessageShown(); }
TimeValue ZebObject::GetWorkDuration(const Symbol& career) const { return m_Career->GetWorkDuration(career); }
Symbol ZebObject::GetWorkAction() const { return m_Career->GetWorkAction(); }
bool ZebObject::IsPlaceForWork(const MapObject* object) const { return m_Career->IsPlaceForWork(object); }
bool ZebObject::IsWorking() const { return m_Career->IsWorking(); }
bool ZebObject::IsCompeting() const { return m_Career->IsCompeting(); }
void ZebObject::PerformPhaseWork(bool force) { m_Career->PerformPhaseWork(force); }
void ZebObject::SetupBeingAtWork() { m_Career->SetupBeingAtWork(); }
void ZebObject::PerformPhaseWorkEnd() { m_Career->PerformPhaseWorkEnd(); }
void ZebObject::CareerDayWorked() { m_Career->CareerDayWorked(); }
bool ZebObject::CareerPassNextLevelRequirements() const { return m_Career->CareerPassNextLevelRequirements(); }
void ZebObject::SetCareer(const Symbol& career, int level, int optionalStartTimeIndex)
{
    m_Career->SetCareer(career, level, optionalStartTimeIndex);
}
void ZebObject::LoseJob() { m_Career->LoseJob(); }
CString ZebObject::GetCareerDemotionLayout() const { return m_Career->GetCareerDemotionLayout(); }
CString ZebObject::GetCareerPromotionLayout(const Symbol& careerOrHobby) const
{
    return m_Career->GetCareerPromotionLayout(careerOrHobby);
}
// Needs no career part of its own, since it acts on the person passed in, who may be null.
void ZebObject::StartCareerSelection(ZebObject* zeb) { ZebCareer::StartCareerSelection(zeb); }
void ZebObject::SetupBeingAtWorldRecordCenter() { m_Career->SetupBeingAtWorldRecordCenter(); }
void ZebObject::PerformPhaseCompeteEnd() { m_Career->PerformPhaseCompeteEnd(); }
void ZebObject::SetWearingWorkClothes(bool on) { m_Career->SetWearingWorkClothes(on); }
bool ZebObject::IsWearingWorkClothes() const { return m_Career->IsWearingWorkClothes(); }
bool ZebObject::GetWorkOutfit(MAZDescription& description, bool& isFullOutfit) const
{
    return m_Career->GetWorkOutfit(description, isFullOutfit);
}
void ZebObject::PutOnWorkClothes() { m_Career->PutOnWorkClothes(); }
void ZebObject::PutOnHomeClothes() { m_Career->PutOnHomeClothes(); }

} // namespace qf::app
