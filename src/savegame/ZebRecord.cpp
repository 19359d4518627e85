// The Zeb record's construction, home and location, persisted action, flags,
// death and age tests.
#include "savegame/ZebRecord.h"

#include "savegame/BuffKeeper.h"
#include "savegame/MotiveFactory.h"
#include "savegame/SaveGame.h"
#include "definitions/ActionFactory.h"
#include "game/IGameApplication.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "symbols/Tweaks.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace qf::app {

namespace {

// After this many consecutive crashed launches, persisted actions are not
// restored: one of them may be what crashes the game.
constexpr int kZebRecordSafeModeCrashCount = 1;

// The count has to exceed 1, so safe mode starts at a crash count of 2. It stays off without an
// application object or when the application has disabled it.
bool ZebRecordSafeModeOn()
{
    const IGameApplication* application = GetApplication();
    return application && application->GetCrashCount() > kZebRecordSafeModeCrashCount &&
           !application->IsPersistentStateSafeModeDisabled();
}

// The Zeb object's fields the construction reads, in the order of Places.
enum ZebRecordField {
    // Each value is an index into the name list of Places::Places, from 0 for "object_record" to
    // 13 for "zeb_persistence". Adding or moving a name in one place without the other makes the
    // constructor read the wrong field.
    kZebObjectRecord,
    kZebId,
    kZebObjectType,
    kZebMotives,
    kZebRelationships,
    kZebCareer,
    kZebCareerExtra,
    kZebCareerLevels,
    kZebTraits,
    kZebPersona,
    kZebEventExtra,
    kZebBuffs,
    kZebActionLog,
    kZebPersistence,
};

} // namespace

ZebRecord::Places::Places()
    : m_Zeb({"object_record", "zebid", "objectType", "motives", "relationships", "career", "career_extra",
             "career_levels", "traits", "persona", "event_extra", "buffs", "action_log", "zeb_persistence"}),
      m_Motives(MotiveKeeper::ElementPlaces())
{
}

// The temporary Places lives until the delegated constructor returns, so that constructor may use
// the reference only while it runs.
ZebRecord::ZebRecord(SaveGame* saveGame, std::shared_ptr<serialization::Database> database, serialization::Object zeb)
    : ZebRecord(saveGame, std::move(database), zeb, *std::make_unique<Places>())
{
}

ZebRecord::ZebRecord(SaveGame* saveGame, std::shared_ptr<serialization::Database> database, serialization::Object zeb,
                     Places& places)
    : m_Zeb(zeb), m_ObjectRecordObject(places.m_Zeb.GetObject(zeb, kZebObjectRecord)), m_SaveGame(saveGame),
      m_Database(std::move(database)), m_ID(places.m_Zeb.Get<Symbol>(zeb, kZebId, Symbol())),
      m_ObjectType(places.m_Zeb.Get<Symbol>(zeb, kZebObjectType, Symbol()))
{
    serialization::FieldPlaces& fields = places.m_Zeb;
    m_MotiveKeeper = MotiveKeeper(fields.GetArray(m_Zeb, kZebMotives), places.m_Motives);
    m_Relationships = fields.GetArray(m_Zeb, kZebRelationships);
    m_Career = fields.GetObject(m_Zeb, kZebCareer);
    m_CareerExtra = fields.GetObject(m_Zeb, kZebCareerExtra);
    m_CareerLevels = fields.GetArray(m_Zeb, kZebCareerLevels);
    m_TraitKeeper = TraitKeeper(fields.GetArray(m_Zeb, kZebTraits), m_ID, fields.Get<Symbol>(m_Zeb, kZebPersona, Symbol()));
    m_EventExtra = fields.GetObject(m_Zeb, kZebEventExtra);
    m_BuffKeeper = std::make_unique<BuffKeeper>(fields.GetArray(m_Zeb, kZebBuffs), m_ID);
    m_ActionLog = fields.GetArray(m_Zeb, kZebActionLog);
    m_ZebPersistence = fields.GetObject(m_Zeb, kZebPersistence);

    // Taken from the Zeb object because the `database` parameter has already been moved from.
    serialization::Database* zebDatabase = m_Zeb.GetDatabase();
    if (zebDatabase && m_Zeb.IsValid()) {
        // Tests the size, so an existing but empty array is replaced too. The new array takes the
        // "Relationship" struct as its element type when the database has it, and plain objects
        // otherwise.
        if (m_Relationships.Size() == 0) {
            const serialization::Struct relationship = zebDatabase->GetStruct("Relationship");
            const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
            serialization::Array relationships = relationship.IsValid() ? zebDatabase->CreateArray(relationship, 0)
                                                                        : zebDatabase->CreateArray(objects, 0);
            m_Zeb.Set("relationships", relationships);
            // The member has to follow the field, or the record would go on using the handle it
            // read before.
            m_Relationships = relationships;
        }
        // SetDead, SetPreviousLocation, Initialize and others write through m_EventExtra without
        // checking it, so it has to exist from here on.
        if (!m_EventExtra.IsValid()) {
            m_EventExtra = zebDatabase->CreateObject();
            m_Zeb.Set("event_extra", m_EventExtra);
        }
    }

    // Safe mode works by writing to the save: the persisted state is marked as not valid, and
    // IsPersistentStateValid answers false from then on until something sets the flag again.
    if (ZebRecordSafeModeOn())
        GetOrCreateZebPersistence().Set("valid", false);

    // Read after "event_extra" is ensured. SetDead changes the field and this copy together, so
    // the two stay equal.
    m_Dead = m_EventExtra.Get<bool>("dead", false);
}

// Defaulted here because destroying the BuffKeeper needs its complete type, which this file
// includes.
ZebRecord::~ZebRecord() = default;

// Creates the object on first need and keeps the handle. Code that only reads uses
// m_ZebPersistence directly, so a question does not add the object to the save.
serialization::Object ZebRecord::GetOrCreateZebPersistence()
{
    if (!m_ZebPersistence.IsValid())
        m_ZebPersistence = m_Zeb.GetOrCreateObject("zeb_persistence");
    return m_ZebPersistence;
}

serialization::Object ZebRecord::GetOrCreateObjectRecordObject()
{
    if (!m_ObjectRecordObject.IsValid())
        m_ObjectRecordObject = m_Zeb.GetOrCreateObject("object_record");
    return m_ObjectRecordObject;
}

void ZebRecord::Initialize()
{
    // A Zeb is moved home only if the save has a record for that house; otherwise a stored
    // location stays as it is.
    if (m_SaveGame && m_SaveGame->GetHouseRecord(GetHome()))
        SetMapLocation(GetHome());
    if (const MotiveFactory* motives = MotiveFactory::GetInstance())
        motives->InitializeKeeper(m_MotiveKeeper, m_ObjectType, Tweaks::MOOD_STARTING_LEVEL);
    // Still needed after the SetMapLocation above: with no location stored, GetMapLocation falls
    // back to the home, so SetMapLocation sees no difference and returns without writing. This
    // step stores the home in that case, and also when the home has no house record.
    const Symbol stored = m_EventExtra.Get<Symbol>("map_location", Symbol());
    if (int(stored) == 0)
        m_EventExtra.Set("map_location", GetHome());
}

// The persona lives in the trait keeper's memory, so a SetPersona there reaches the Zeb object
// only through this call. The setters of this class write their fields at once.
void ZebRecord::Save()
{
    m_Zeb.Set("persona", m_TraitKeeper.GetPersona());
}

void ZebRecord::SetObjectType(Symbol type)
{
    // GetMotiveDecay and Initialize use this copy, so it has to change together with the field.
    m_ObjectType = type;
    m_Zeb.Set("objectType", type);
}

// Reads a key by its index in the database's string table and keeps that index in `lookup`, so
// repeated reads skip the search by name. `out` is left alone when there is no database or the
// name is unknown, so callers set their default beforehand.
template <class T>
bool ZebRecord::ReadKeptKey(const serialization::Object& object, const char* key, KeyLookup& lookup, T* out)
{
    const serialization::Database* database = object.GetDatabase();
    if (!database)
        return false;
    // A kept index holds for one database image and one object. A name that was not found is kept
    // as a negative index, but only while the string count stays the same, because a string added
    // since could be that very key.
    if (lookup.m_ImageSerial != database->GetImageSerial() || lookup.m_Object != object.GetObjectIndex() ||
        (lookup.m_Name < 0 && lookup.m_StringCount != database->GetCDataCount())) {
        lookup = KeyLookup{database->GetImageSerial(), object.GetObjectIndex(), database->GetCDataIfExists(key),
                           database->GetCDataCount(), 0};
    }
    return lookup.m_Name >= 0 && object.ReadByNameIndex(lookup.m_Name, out, &lookup.m_EntryHint);
}

// The template's body is in this source file, so a use from another file links only for the types
// listed here; a new type needs its own line.
template bool ZebRecord::ReadKeptKey(const serialization::Object&, const char*, KeyLookup&, Symbol*);
template bool ZebRecord::ReadKeptKey(const serialization::Object&, const char*, KeyLookup&, serialization::Object*);

// A missing home and a stored empty one both give LIMBO.
Symbol ZebRecord::GetHome() const
{
    Symbol home;
    ReadKeptKey(m_Zeb, "home", m_HomeLookup, &home);
    return int(home) != 0 ? home : Symbol(LIMBO);
}

void ZebRecord::SetHome(const Symbol& home)
{
    // Reads the field itself, not GetHome, so the first home set records an empty previous home
    // instead of LIMBO. Setting the same home twice keeps the history: after A, B, B the previous
    // home is still A.
    const Symbol stored = m_Zeb.Get<Symbol>("home", Symbol());
    if (stored != home)
        m_Zeb.Set("previous_home", stored);
    m_Zeb.Set("home", home);
}

Symbol ZebRecord::GetPreviousHome() const
{
    return m_Zeb.Get<Symbol>("previous_home", Symbol());
}

Symbol ZebRecord::GetMapLocation() const
{
    // Asked by the buff conditions every tick: the home is read only when
    // no location is stored.
    Symbol location;
    if (ReadKeptKey(m_EventExtra, "map_location", m_MapLocationLookup, &location))
        return location;
    return GetHome();
}

void ZebRecord::SetMapLocation(const Symbol& location)
{
    // An empty location and TOWN are ignored, so neither replaces the last stored place. An
    // unchanged location returns here too, which keeps the persisted state from being marked as
    // not valid without a move.
    if (location == GetMapLocation() || int(location) == 0 || location == Symbol(TOWN))
        return;
    m_EventExtra.Set("map_location", location);
    GetOrCreateZebPersistence().Set("valid", false);
}

Symbol ZebRecord::GetPreviousLocation() const
{
    return m_EventExtra.Get<Symbol>("previous_map_location", Symbol());
}

void ZebRecord::SetPreviousLocation(const Symbol& location)
{
    m_EventExtra.Set("previous_map_location", location);
}

// Looks at the first queue entry alone. If that is a walk, an idle action or an id the factory
// does not know, the answer is empty, even when a later entry could be resumed.
Symbol ZebRecord::GetActiveAction() const
{
    if (!m_ZebPersistence.IsValid())
        return Symbol();
    const serialization::Array queue = m_ZebPersistence.GetArray("action_queue");
    if (queue.Size() == 0)
        return Symbol();
    const Symbol id = queue.GetObject(0).Get<Symbol>("actionID", Symbol());
    if (int(id) == 0 || id == Symbol(ACTION_WALKTO) || id == Symbol(ACTION_WALKTO_AVOID))
        return Symbol();
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Action* action = actions ? actions->GetAction(id) : nullptr;
    // Idle fill-in actions are never resumed.
    if (!action || (action->GetFlags() & Action::Idle))
        return Symbol();
    return id;
}

Symbol ZebRecord::GetActiveActionArg4() const
{
    if (!HasActiveAction())
        return Symbol();
    return m_ZebPersistence.GetArray("action_queue").GetObject(0).Get<Symbol>("arg4", Symbol());
}

void ZebRecord::ResetLastUpdateTime()
{
    // Held within the 64-bit range: a clock far off cannot overflow it.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
    const int64_t now = Time::m_Time.NowUTC();
    const int64_t seconds = now > kLimit ? kLimit : (now < -kLimit ? -kLimit : now);
    // Stores a thousand times the clock's value, so 5 becomes 5000. At the limit, 9223372036854775
    // becomes 9223372036854775000, which still fits in 64 bits.
    GetOrCreateZebPersistence().Set<int64_t>("last_update_time", seconds * 1000);
}

bool ZebRecord::IsPersistentStateValid() const
{
    return m_ZebPersistence.Get<bool>("valid", false);
}

bool ZebRecord::GetInspireOnLoadFlag() const
{
    return m_EventExtra.Get<bool>("inspire_on_load", false);
}

void ZebRecord::SetInspireOnLoadFlag(bool inspire)
{
    m_EventExtra.Set("inspire_on_load", inspire);
}

bool ZebRecord::BuffsEnabled() const
{
    // Buffs are on until they are switched off, so a record without the field has them enabled.
    return m_Zeb.Get<bool>("buffs_enabled", true);
}

void ZebRecord::SetBuffsEnabled(bool enabled)
{
    m_Zeb.Set("buffs_enabled", enabled);
}

int ZebRecord::GetVoice() const
{
    return m_Zeb.Get<int32_t>("voice_type", 0);
}

void ZebRecord::SetVoice(int voice)
{
    m_Zeb.Set<int32_t>("voice_type", voice);
}

void ZebRecord::SetDead(bool dead)
{
    m_EventExtra.Set("dead", dead);
    m_Dead = dead;
    // Bringing a Zeb back clears the flag but does not restore the look that was replaced at
    // death.
    if (!dead)
        return;
    // Read before it is overwritten: the new description keeps just age and sex, which the age
    // tests and IsMale depend on, and leaves the rest at its defaults.
    const MAZDescription current = GetMAZDescription(MAZDescription::Default);
    MAZDescription bare;
    bare.m_Age = current.m_Age;
    bare.m_Sex = current.m_Sex;
    SetMAZDescription(bare, MAZDescription::Default);
}

float ZebRecord::GetMotiveAverage() const
{
    return m_MotiveKeeper.GetMotiveAverage();
}

float ZebRecord::GetMotiveLevel(const Symbol& motive) const
{
    return m_MotiveKeeper.GetMotiveLevel(motive);
}

float ZebRecord::GetMotiveDecay(const Symbol& motive) const
{
    return m_MotiveKeeper.GetMotiveDecay(m_ObjectType, motive);
}

void ZebRecord::SetMotiveLevel(const Symbol& motive, float level)
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    const float top = motives ? motives->m_Highest : 0.0f;
    // Reports only the step from below the top to the top. If the top were 100, going from 99 to
    // 100 would report and setting 100 again would not. The check has to come before the level is
    // stored, since the old level is what shows the crossing.
    if (level >= top && m_MotiveKeeper.GetMotiveLevel(motive) < top) {
        if (IGoalKeeper* goals = IGoalKeeper::GetCurrent())
            goals->CheckGoalComplete(motive, MaxMotive);
    }
    m_MotiveKeeper.SetMotiveLevel(motive, level);
}

void ZebRecord::SetMotivesMax()
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    // Without a motive factory the top is 0, and each held motive is set to that.
    const float top = motives ? motives->m_Highest : 0.0f;
    // The keeper holds each motive once, in the order of its first element.
    vnstl::vector<Symbol> held;
    const serialization::Array& elements = m_MotiveKeeper.GetArray();
    for (int index = 0; index < elements.Size(); ++index) {
        const Symbol motive = elements.GetObject(index).Get<Symbol>("motiveid", Symbol());
        if (m_MotiveKeeper.HasMotive(motive) && std::find(held.begin(), held.end(), motive) == held.end())
            held.push_back(motive);
    }
    // Goes through SetMotiveLevel, not straight to the keeper, so each motive that reaches the top
    // is reported to the goals. The ids were gathered first, so the array is not being walked
    // while levels are written.
    for (const Symbol& motive : held)
        SetMotiveLevel(motive, top);
}

bool ZebRecord::HasBuff(const Symbol& buff) const
{
    return m_BuffKeeper->HasBuff(buff);
}

bool ZebRecord::HasPlatinumMood() const
{
    return HasBuff(Symbol(BUFF_PLATINUM));
}

// One factor applies at a time. Buzzed is tested first and wins over the slowing buffs, and
// holding several of those three slows no more than holding one.
float ZebRecord::SpeedMultiplier() const
{
    if (HasBuff(Symbol(BUFF_BUZZED)))
        return Tweaks::MOVE_BUZZED_FACTOR;
    if (HasBuff(Symbol(BUFF_CRASHED)) || HasBuff(Symbol(BUFF_EXHAUSTED)) || HasBuff(Symbol(BUFF_SLEEPY)))
        return Tweaks::MOVE_CRASHED_FACTOR;
    return 1.0f;
}

// The keeper ignores the action passed here and uses the one the Zeb is performing.
float ZebRecord::PriceModifier(const Symbol& action, float price) const
{
    return m_TraitKeeper.PriceModifier(action, price);
}

// Keeps the age and sex between calls, as the age tests ask for them often. The returned reference
// is to the kept member, which a later call may overwrite, so take the values at once.
const ZebRecord::KeptLook& ZebRecord::GetLook() const
{
    KeptLook& kept = m_KeptLook;
    const serialization::Database* database = m_EventExtra.GetDatabase();
    // Two stamps are needed: that of "event_extra" changes when another outfit object is put in,
    // that of the outfit when its own age or sex is written.
    if (database && kept.m_Known && kept.m_ExtraStamp == database->GetObjectWriteStamp(m_EventExtra.GetObjectIndex()) &&
        kept.m_OutfitStamp == database->GetObjectWriteStamp(kept.m_Outfit))
        return kept;
    const serialization::Object outfit =
        m_EventExtra.GetObject(GetMAZDescriptionObjectName(MAZDescription::Default));
    kept.m_Age = outfit.Get<Symbol>("age", Symbol());
    kept.m_Sex = outfit.Get<Symbol>("sex", Symbol());
    // Reading writes nothing, so the stamps now are those the look was read
    // under. An outfit of another database has no stamp here.
    kept.m_Known = database && (!outfit.IsValid() || outfit.GetDatabase() == database);
    // When the look cannot be stamped, m_Known stays false and every call reads it again.
    if (kept.m_Known) {
        kept.m_ExtraStamp = database->GetObjectWriteStamp(m_EventExtra.GetObjectIndex());
        kept.m_Outfit = outfit.IsValid() ? outfit.GetObjectIndex() : -1;
        kept.m_OutfitStamp = database->GetObjectWriteStamp(kept.m_Outfit);
    }
    return kept;
}

Symbol ZebRecord::GetAge() const
{
    return GetLook().m_Age;
}

bool ZebRecord::IsInfant() const
{
    return GetAge() == MAZDescription::AgeInfant;
}

bool ZebRecord::IsToddler() const
{
    return GetAge() == MAZDescription::AgeToddler;
}

bool ZebRecord::IsTween() const
{
    return GetAge() == MAZDescription::AgeTween;
}

bool ZebRecord::IsAdult() const
{
    return GetAge() == MAZDescription::AgeAdult;
}

bool ZebRecord::IsChild() const
{
    const Symbol age = GetAge();
    return age == MAZDescription::AgeInfant || age == MAZDescription::AgeToddler || age == MAZDescription::AgeTween;
}

// Narrower than IsChild: a tween is a child but needs no babysitter.
bool ZebRecord::RequiresBabysitting() const
{
    const Symbol age = GetAge();
    return age == MAZDescription::AgeInfant || age == MAZDescription::AgeToddler;
}

// Lists the human ages one by one, so the two cleaner ages and an empty age are not human. A new
// human age has to be added here.
bool ZebRecord::IsHuman() const
{
    const Symbol age = GetAge();
    return age == MAZDescription::AgeAdult || age == MAZDescription::AgeInfant || age == MAZDescription::AgeToddler ||
           age == MAZDescription::AgeTween;
}

bool ZebRecord::IsPoolCleaner() const
{
    return GetAge() == MAZDescription::AgePoolCleaner;
}

bool ZebRecord::IsPeeCleaner() const
{
    return GetAge() == MAZDescription::AgePeeCleaner;
}

bool ZebRecord::IsMale() const
{
    return GetLook().m_Sex == MAZDescription::SexMale;
}

// Decided by an empty sex name and not by age, so it is independent of IsHuman: an adult without a
// sex answers true to both.
bool ZebRecord::IsPet() const
{
    return *GetLook().m_Sex.c_str() == '\0';
}

} // namespace qf::app
