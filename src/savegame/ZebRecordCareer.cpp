// The Zeb record's career, hobbies, clothing tokens and action log: where the
// Zeb stands in the career factory's definitions, which it only stores.
#include "savegame/ZebRecord.h"

#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/SaveArrayElement.h"
#include "savegame/SaveGame.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "people/IZebObject.h"
#include "qf/serialization/FieldPlaces.h"

#include <algorithm>
#include <cstdint>

namespace qf::app {

namespace {

// The log keeps this many actions.
constexpr int kZebRecordActionLogSize = 10;

// The instance may be null. The three callers below check for that and then treat the id as one
// without a definition.
const CareerFactory* ZebRecordCareers()
{
    return CareerFactory::GetInstance();
}

} // namespace

// Another record over the same Zeb may have created the objects since this
// one was built, so an absent handle is looked up again.
serialization::Object ZebRecord::ReadCareerObject() const
{
    if (m_Career.IsValid())
        return m_Career;
    serialization::Object career;
    // When the entry is missing, the result stays an invalid handle and the getters' defaults
    // apply. The handle found is returned without being stored in m_Career, so a reader that has
    // never written still sees the entry removed or replaced later.
    ReadKeptKey(m_Zeb, "career", m_CareerLookup, &career);
    return career;
}

serialization::Object ZebRecord::ReadCareerExtra() const
{
    // Until a write through this record has stored the handle, each read looks the object up by
    // name. Reading never creates it.
    return m_CareerExtra.IsValid() ? m_CareerExtra : m_Zeb.GetObject("career_extra");
}

// Writers come through here. The first call creates the object if the Zeb has none, and the stored
// handle then also serves ReadCareerObject.
serialization::Object ZebRecord::GetOrCreateCareerObject()
{
    if (!m_Career.IsValid())
        m_Career = m_Zeb.GetOrCreateObject("career");
    return m_Career;
}

serialization::Object ZebRecord::GetOrCreateCareerExtra()
{
    if (!m_CareerExtra.IsValid())
        m_CareerExtra = m_Zeb.GetOrCreateObject("career_extra");
    return m_CareerExtra;
}

serialization::Array ZebRecord::GetOrCreateCareerLevels()
{
    if (!m_CareerLevels.IsValid())
        m_CareerLevels = GetOrCreateSaveArray(m_Zeb, "career_levels", "LevelAttained");
    return m_CareerLevels;
}

// Entries take the layout of the named struct where the database declares one, and are free-form
// objects otherwise, so code that writes them cannot assume one field order.
serialization::Array ZebRecord::GetOrCreateActionLog()
{
    if (!m_ActionLog.IsValid())
        m_ActionLog = GetOrCreateSaveArray(m_Zeb, "action_log", "ActionLogItem");
    return m_ActionLog;
}

// Two stamps are needed. The Zeb's stamp changes when its career entry is added, removed or
// replaced, while the career object's stamp changes when the id inside that object is written
// through any handle.
inline bool ZebRecord::IsKeptCareerIdCurrent() const
{
    const serialization::Database* database = m_Zeb.GetDatabase();
    const KeptCareerId& kept = m_KeptCareerId;
    return database && kept.m_Known && kept.m_ZebStamp == database->GetObjectWriteStamp(m_Zeb.GetObjectIndex()) &&
           kept.m_CareerStamp == database->GetObjectWriteStamp(kept.m_CareerObject);
}

// Answers from the kept id while both stamps stand; otherwise reads the id again and refills the
// kept entry, although the method is const. A Zeb without a career object gives the empty symbol.
Symbol ZebRecord::GetCareerID() const
{
    KeptCareerId& kept = m_KeptCareerId;
    if (IsKeptCareerIdCurrent())
        return kept.m_Id;
    const serialization::Database* database = m_Zeb.GetDatabase();
    const serialization::Object career = ReadCareerObject();
    const Symbol id = career.Get<Symbol>("career", Symbol());
    // Reading writes nothing, so the stamps now are those the id was read
    // under. A career object of another database has no stamp here.
    kept.m_Known = database && (!career.IsValid() || career.GetDatabase() == database);
    if (kept.m_Known) {
        kept.m_ZebStamp = database->GetObjectWriteStamp(m_Zeb.GetObjectIndex());
        // A missing career object is kept as well, under index -1. Creating the object later
        // writes the Zeb, and the Zeb's stamp then ends the kept answer.
        kept.m_CareerObject = career.IsValid() ? career.GetObjectIndex() : -1;
        kept.m_CareerStamp = database->GetObjectWriteStamp(kept.m_CareerObject);
        kept.m_Id = id;
        kept.m_None = id == Symbol(CAREER_NONE);
    }
    return id;
}

// Gives null for "no career", for a missing factory and for an id the factory does not define, so
// callers must test the result.
const Career* ZebRecord::GetCareer() const
{
    // The go-to-work reminders ask every person every tick: a kept id that
    // still stands answers without the reading call.
    const KeptCareerId& kept = m_KeptCareerId;
    // GetCareerID refills the same entry that the reference names, so the test below sees the
    // fresh id and its flag, not the state from before the call.
    const Symbol id = IsKeptCareerIdCurrent() ? kept.m_Id : GetCareerID();
    // Where the id could be kept, the kept entry is the one just read and
    // already knows whether it is "no career".
    const bool none = kept.m_Known && kept.m_Id == id ? kept.m_None : id == Symbol(CAREER_NONE);
    const CareerFactory* careers = ZebRecordCareers();
    if (none || !careers)
        return nullptr;
    return careers->GetCareer(id);
}

// Stores the career and its level, and clears the progress only on request. The days worked and
// missed stay as they were, so a caller that wants them restarted must set them itself.
void ZebRecord::SetCareer(const Symbol& career, int level, int optionalStartTimeIndex, bool resetProgress)
{
    serialization::Object current = GetOrCreateCareerObject();
    current.Set("career", career);
    current.Set<int32_t>("level", level);
    GetOrCreateCareerExtra().Set<int32_t>("optional_start_time_index", optionalStartTimeIndex);
    if (resetProgress)
        current.Set("progress", 0.0f);
    // Runs for every id, "no career" included. The level attained is the latest one set and not
    // the highest: setting level 3 and then level 1 leaves 1.
    SetCareerLevelAttained(career, level);
}

// Level 0 is both the first level and the answer without a career object. GetCareer tells the two
// apart.
int ZebRecord::GetCareerLevel() const
{
    return ReadCareerObject().Get<int32_t>("level", 0);
}

float ZebRecord::GetCareerLevelProgress() const
{
    return ReadCareerObject().Get<float>("progress", 0.0f);
}

void ZebRecord::AdjustCareerLevelProgress(float delta)
{
    // Only the upper end is bounded. From 0.7, adding 0.7 gives 1.0 and not 1.4, while a delta of
    // -2.5 from 1.0 gives -1.5.
    GetOrCreateCareerObject().Set("progress", std::min(1.0f, GetCareerLevelProgress() + delta));
}

int ZebRecord::GetCareerDaysWorked() const
{
    return ReadCareerObject().Get<int32_t>("days_worked", 0);
}

void ZebRecord::SetCareerDaysWorked(int days)
{
    GetOrCreateCareerObject().Set<int32_t>("days_worked", days);
}

void ZebRecord::CareerDayWorked()
{
    // Held at the largest count rather than wrapping to a negative one.
    const int days = GetCareerDaysWorked();
    SetCareerDaysWorked(days < INT32_MAX ? days + 1 : days);
}

int ZebRecord::GetCareerDaysMissed() const
{
    return ReadCareerObject().Get<int32_t>("days_missed", 0);
}

void ZebRecord::SetCareerDaysMissed(int days)
{
    GetOrCreateCareerObject().Set<int32_t>("days_missed", days);
}

void ZebRecord::SetCareerRequested(const Symbol& career)
{
    GetOrCreateCareerExtra().Set("career_requested", career);
}

long long ZebRecord::GetLastTimeWorked() const
{
    return ReadCareerExtra().Get<int64_t>("last_time_worked", 0);
}

long long ZebRecord::GetPreviousLastTimeWorked() const
{
    return ReadCareerExtra().Get<int64_t>("previous_last_time_worked", 0);
}

void ZebRecord::SetLastTimeWorked(long long time)
{
    serialization::Object extra = GetOrCreateCareerExtra();
    // The old time must be copied before it is overwritten, or both fields would hold the new one.
    // After setting 1000 and then 5000000000, the previous time reads 1000.
    extra.Set<int64_t>("previous_last_time_worked", GetLastTimeWorked());
    extra.Set<int64_t>("last_time_worked", time);
}

// Without an engine or a scene there is no game time to take, so nothing is written and an earlier
// start time stands.
void ZebRecord::SetAbsTimeStartedWork()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    if (scene)
        GetOrCreateCareerExtra().Set<int32_t>("abs_work_start_time", scene->GetGameTimeAbs());
}

// The default of -1 keeps "never recorded" apart from a start at time 0.
int ZebRecord::GetAbsTimeStartedWork() const
{
    return ReadCareerExtra().Get<int32_t>("abs_work_start_time", -1);
}

int ZebRecord::GetOptionalStartTimeIndex() const
{
    return ReadCareerExtra().Get<int32_t>("optional_start_time_index", -1);
}

int ZebRecord::GetStarsDiscovered() const
{
    return ReadCareerExtra().Get<int32_t>("stars_discovered", 0);
}

// The default of 1 leaves the skill rate unchanged where UpdateOnActionEnd multiplies by it.
float ZebRecord::GetSkillRateFactor() const
{
    return ReadCareerExtra().Get<float>("skill_increase_factor", 1.0f);
}

void ZebRecord::SetSkillRateFactor(float factor)
{
    GetOrCreateCareerExtra().Set("skill_increase_factor", factor);
}

// A negative delay is stored as 0: -5 becomes 0, while 7 stays 7.
void ZebRecord::SetTimeoutDelay(int delay)
{
    GetOrCreateCareerExtra().Set<int32_t>("eventDelay", std::max(delay, 0));
}

// Returns -1 when the career has no entry, which differs from level 0. The list is only read here,
// so asking about a career does not add one.
int ZebRecord::GetCareerLevelAttained(const Symbol& career) const
{
    const serialization::Array levels = m_CareerLevels.IsValid() ? m_CareerLevels : m_Zeb.GetArray("career_levels");
    const int index = FindSaveArrayElement(levels, "career", career);
    return index < 0 ? -1 : levels.GetObject(index).Get<int32_t>("level", 0);
}

void ZebRecord::SetCareerLevelAttained(const Symbol& career, int level)
{
    serialization::Array levels = GetOrCreateCareerLevels();
    // An existing entry is reused, which keeps one entry per career in the order they were first
    // entered. Only a new entry needs its id written.
    const int index = FindSaveArrayElement(levels, "career", career);
    serialization::Object entry = index < 0 ? AppendSaveArrayElement(levels) : levels.GetObject(index);
    if (index < 0)
        entry.Set("career", career);
    entry.Set<int32_t>("level", level);
}

// Levels count from 0, so a career of five levels is maxed at level 4. A stored level of 5 is past
// the end and does not count as maxed.
bool ZebRecord::IsCareerMaxed(const Symbol& career) const
{
    const int level = GetCareerLevelAttained(career);
    const CareerFactory* careers = ZebRecordCareers();
    const Career* definition = careers ? careers->GetCareer(career) : nullptr;
    // In 64 bits: a stored level at the largest int cannot overflow.
    return level != -1 && definition && int64_t(definition->GetLevelCount()) == int64_t(level) + 1;
}

// The hobby definitions are asked first. An id defined as both a career and a hobby therefore
// answers as a hobby, with -1 while that hobby is not the current one.
int ZebRecord::GetCareerOrHobbyLevel(Symbol id) const
{
    const CareerFactory* careers = ZebRecordCareers();
    if (careers && careers->GetHobby(id))
        return GetHobbyLevel(id);
    return GetCareerLevelAttained(id);
}

// A hobby that is not in the list comes back as a Hobby over an empty object, so callers check
// IsValid before using it.
Hobby ZebRecord::GetHobby(const Symbol& hobby) const
{
    const serialization::Array hobbies = ReadCareerExtra().GetArray("hobbies");
    const int index = FindSaveArrayElement(hobbies, "hobbyid", hobby);
    return Hobby(index < 0 ? serialization::Object() : hobbies.GetObject(index));
}

Hobby ZebRecord::GetCurrentHobby() const
{
    return GetHobby(ReadCareerExtra().Get<Symbol>("current_hobby", Symbol()));
}

// A hobby that is listed but not current also gives -1; its stored level is not reported.
int ZebRecord::GetHobbyLevel(const Symbol& hobby) const
{
    const Hobby current = GetCurrentHobby();
    if (!current.IsValid() || current.GetID() != hobby)
        return -1;
    return current.GetCurrentLevel();
}

// Appends without looking for an existing entry, so calling it twice lists the hobby twice.
// SetCurrentHobby makes that check first.
void ZebRecord::AddHobby(const Symbol& hobby)
{
    serialization::Array hobbies = GetOrCreateSaveArray(GetOrCreateCareerExtra(), "hobbies", "Hobby");
    const serialization::Object entry = AppendSaveArrayElement(hobbies);
    if (entry.IsValid())
        Hobby(entry).Setup(hobby);
}

void ZebRecord::SetCurrentHobby(const Symbol& hobby)
{
    // The empty symbol clears the current hobby and must not add an entry. Entries of earlier
    // hobbies stay listed, so going back to one finds its entry again.
    if (int(hobby) != 0 && !GetHobby(hobby).IsValid())
        AddHobby(hobby);
    GetOrCreateCareerExtra().Set("current_hobby", hobby);
}

// Creates the token list when the Zeb has none, so even a search can write to the save. A token
// that is not held gives a negative index.
int ZebRecord::GetTokenIndex(const Symbol& token)
{
    return FindSaveArrayElement(GetOrCreateSaveArray(m_EventExtra, "tokens", "Token"), "tokenid", token);
}

// A token is held once. Adding it again changes nothing, so the context of the first call stays
// even if the second names another.
void ZebRecord::AddToken(const Symbol& token, const Symbol& context)
{
    if (HasToken(token))
        return;
    serialization::Array tokens = GetOrCreateSaveArray(m_EventExtra, "tokens", "Token");
    serialization::Object entry = AppendSaveArrayElement(tokens);
    entry.Set("tokenid", token);
    entry.Set("context", context);
}

// Gives back the tokens of one context that the default look no longer contains; tokens of other
// contexts are passed over. The list is not created when absent, and a record without a save game
// drops its entries without touching a count.
void ZebRecord::CheckTokens(const Symbol& context)
{
    const MAZDescription worn = GetMAZDescription(MAZDescription::Default);
    serialization::Array tokens = m_EventExtra.GetArray("tokens");
    int index = 0;
    while (index < tokens.Size()) {
        const serialization::Object entry = tokens.GetObject(index);
        const Symbol token = entry.Get<Symbol>("tokenid", Symbol());
        if (entry.Get<Symbol>("context", Symbol()) != context || worn.ContainsCostumeType(token)) {
            ++index;
            continue;
        }
        // The token goes back to the save's table (a token the table does
        // not know changes no count), then the Zeb's entry goes. The entry
        // that moves into its place is examined next, without advancing.
        if (m_SaveGame)
            m_SaveGame->AdjustTokenCount(token, -1);
        tokens.RemoveAtIndex(FindSaveArrayElement(tokens, "tokenid", token));
    }
}

// Index 0 holds the newest action. The log grows to ten entries and after that the oldest is
// overwritten: eleven additions leave actions 11 down to 2.
void ZebRecord::ActionLogAdd(const Symbol& action, const Symbol& otherZeb, const Symbol& otherAction)
{
    serialization::Array log = GetOrCreateActionLog();
    if (!log.IsValid())
        return;
    const int size = log.Size();
    // The new slot is added at the end before anything moves, to give the oldest entry a place to
    // go. If it cannot be added, the log is left as it was.
    if (size < kZebRecordActionLogSize && !AppendSaveArrayElement(log).IsValid())
        return;
    // Every entry moves one place down: its three fields are found once per
    // layout, one set a thread, where each read and write by name would hash
    // the name and search the entry.
    thread_local serialization::FieldPlaces s_Places{"action", "other_zeb", "other_action"};
    constexpr int kFields = 3;
    // Runs from the end to the front so that each entry is copied on before it is overwritten. In
    // a log of three, 1 goes to 2 and then 0 to 1; the other direction would spread entry 0 over
    // the whole log.
    for (int index = log.Size() - 1; index > 0; --index) {
        const serialization::Object newer = log.GetObject(index - 1);
        serialization::Object older = log.GetObject(index);
        for (int field = 0; field < kFields; ++field) {
            qf::Symbol value;
            s_Places.ReadSymbol(newer, field, &value);
            s_Places.Set(older, field, Symbol(value));
        }
    }
    serialization::Object newest = log.GetObject(0);
    // The order must match the names given to s_Places, because the fields are addressed by
    // position: action, other Zeb, other action.
    const Symbol values[kFields] = {action, otherZeb, otherAction};
    for (int field = 0; field < kFields; ++field)
        s_Places.Set(newest, field, values[field]);
}

// Logs the action first, whatever follows, and then spends the skill factor on career learning or
// hobby training. Without a live Zeb only the log changes.
void ZebRecord::UpdateOnActionEnd(Symbol action, IZebObject* zeb, IZebObject* partner)
{
    Symbol otherZeb;
    Symbol otherAction;
    if (const ZebRecord* partnerRecord = partner ? partner->GetZebRecord() : nullptr) {
        otherZeb = partnerRecord->GetID();
        // The partner's newest action is entry 0 at the moment of this call. Its log is looked up
        // by name when its record holds no handle, and an empty log leaves the other action empty
        // while the partner's id is still logged.
        const serialization::Array partnerLog =
            partnerRecord->m_ActionLog.IsValid() ? partnerRecord->m_ActionLog
                                                 : partnerRecord->m_Zeb.GetArray("action_log");
        if (partnerLog.Size() > 0)
            otherAction = partnerLog.GetObject(0).Get<Symbol>("action", Symbol());
    }
    ActionLogAdd(action, otherZeb, otherAction);
    if (!zeb)
        return;

    const Career* career = GetCareer();
    if (career && zeb->IsLearning()) {
        const int level = GetCareerLevel();
        // The new progress is written before the Zeb is asked about the next level's requirements.
        // With a factor of 2 the action earns twice the skill rate, and the factor then returns to
        // 1 so that it counts for one action only.
        AdjustCareerLevelProgress(career->GetLevel(level).GetSkillRate() * GetSkillRateFactor());
        SetSkillRateFactor(1.0f);
        // The live Zeb's change ends in this record's SetCareer. A level at
        // the largest int is not raised past it.
        if (zeb->CareerPassNextLevelRequirements() && level < INT32_MAX)
            zeb->SetCareer(GetCareerID(), level + 1, GetOptionalStartTimeIndex());
        // A Zeb that learnt for its career does not go on to the hobby step. One without a career
        // does, even if it is learning.
        return;
    }
    if (zeb->IsHobbyTraining())
        SetSkillRateFactor(1.0f);
}

} // namespace qf::app
