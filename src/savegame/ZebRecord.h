// The persistent record of one Zeb (a person, a pet or a special character):
// a thin, typed view over the Zeb's object in the save database. Every getter
// reads the field when called, with a fixed default for an absent field;
// every setter writes straight into the database. Only the id, the object
// type and the dead flag are cached.
#pragma once

#include "savegame/MotiveKeeper.h"
#include "savegame/TraitKeeper.h"
#include "goals/Hobby.h"
#include "savegame/ZebRelationship.h"
#include "maz/MAZDescription.h"
#include "maz/PersistentZebAppearance.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class BuffKeeper;
class Career;
class IZebObject;
class SaveGame;

class ZebRecord : public PersistentZebAppearance {
public:
    // Builds the record over an existing Zeb object: gives it an empty
    // "relationships" array and an "event_extra" object when it lacks them,
    // and, after repeated crashed launches, marks its persisted action state
    // as not to be restored.
    ZebRecord(SaveGame* saveGame, std::shared_ptr<serialization::Database> database, serialization::Object zeb);
    // The fields the construction reads of a Zeb object and its motives,
    // found once per struct for a caller that builds many records.
    struct Places {
        Places();
        serialization::FieldPlaces m_Zeb;
        serialization::FieldPlaces m_Motives;
    };
    // The same construction, reading through `places`.
    ZebRecord(SaveGame* saveGame, std::shared_ptr<serialization::Database> database, serialization::Object zeb,
              Places& places);
    ~ZebRecord() override;
    ZebRecord(const ZebRecord&) = delete;
    ZebRecord& operator=(const ZebRecord&) = delete;

    // Completes a record made for a new game or a new Zeb: places the Zeb
    // at its home, gives it the needs of its kind and fills an empty map
    // location.
    void Initialize();
    // Writes the trait keeper's persona before a save.
    void Save();

    // ---- Identity and type ----
    const Symbol& GetID() const { return m_ID; }
    const Symbol& GetObjectType() const { return m_ObjectType; }
    void SetObjectType(Symbol type);
    serialization::Object GetZebObject() const { return m_Zeb; }
    // ---- life: the person asks the save game why it may not leave ----
    // The save game holding the record; null for a record made alone.
    SaveGame* GetSaveGame() const { return m_SaveGame; }
    // The Zeb's placed-object state ("object_record"); empty when absent.
    serialization::Object GetObjectRecordObject() const { return m_ObjectRecordObject; }
    // As GetObjectRecordObject, made empty when absent: a person written
    // into a save keeps its tile there (the template's people have none).
    serialization::Object GetOrCreateObjectRecordObject();

    MotiveKeeper& GetMotiveKeeper() { return m_MotiveKeeper; }
    TraitKeeper& GetTraitKeeper() { return m_TraitKeeper; }
    BuffKeeper& GetBuffKeeper() { return *m_BuffKeeper; }

    // ---- Home and location ----
    // "home", LIMBO when empty.
    Symbol GetHome() const;
    // Keeps the stored home in "previous_home" when the home changes.
    void SetHome(const Symbol& home);
    Symbol GetPreviousHome() const;
    // "map_location", the home when absent.
    Symbol GetMapLocation() const;
    // Moves the Zeb unless the place is empty, TOWN or where it already is;
    // a move means its running action cannot be resumed.
    void SetMapLocation(const Symbol& location);
    Symbol GetPreviousLocation() const;
    void SetPreviousLocation(const Symbol& location);

    // ---- The persisted running action ----
    // The running action of the persisted queue; empty when there is none,
    // for walks, for actions flagged "Idle" and for ids no action has.
    Symbol GetActiveAction() const;
    bool HasActiveAction() const { return int(GetActiveAction()) != 0; }
    // "arg4" of the running action when there is one, else empty.
    Symbol GetActiveActionArg4() const;
    // "last_update_time" = now in milliseconds.
    void ResetLastUpdateTime();
    // "zeb_persistence"."valid"; false when absent.
    bool IsPersistentStateValid() const;
    // ---- occupancy: the saved queue of a person outside the scene ----
    // "zeb_persistence" as read; an invalid object when the record has none.
    serialization::Object GetZebPersistence() const { return m_ZebPersistence; }
    // ---- saved state: the person writes its live state here ----
    // "zeb_persistence", made first when absent.
    serialization::Object GetOrCreateZebPersistence();

    // ---- Flags ----
    bool GetInspireOnLoadFlag() const;
    void SetInspireOnLoadFlag(bool inspire);
    bool BuffsEnabled() const;
    void SetBuffsEnabled(bool enabled);
    int GetVoice() const;
    void SetVoice(int voice);
    bool IsDead() const { return m_Dead; }
    // A Zeb marked dead keeps only the age and sex of its main look; the
    // record itself stays.
    void SetDead(bool dead);

    // ---- Needs, buffs and traits ----
    float GetMotiveAverage() const;
    float GetMotiveLevel(const Symbol& motive) const;
    // The decay of the motive for this Zeb's object type.
    float GetMotiveDecay(const Symbol& motive) const;
    // Sets the level; when it first reaches the highest level, the goals
    // waiting for that motive at its highest are checked first.
    void SetMotiveLevel(const Symbol& motive, float level);
    // Every held motive at the highest level, in the keeper's order.
    void SetMotivesMax();
    bool HasBuff(const Symbol& buff) const;
    bool HasPlatinumMood() const;
    // The move speed factor of the Zeb's buffs: buzzed first, then crashed,
    // exhausted or sleepy; else 1.
    float SpeedMultiplier() const;
    // The traits' price modifier for the action.
    float PriceModifier(const Symbol& action, float price) const;

    // ---- Age and species ----
    bool IsInfant() const;
    bool IsToddler() const;
    bool IsTween() const;
    bool IsAdult() const;
    bool IsChild() const;
    bool RequiresBabysitting() const;
    bool IsHuman() const;
    bool IsPoolCleaner() const;
    bool IsPeeCleaner() const;
    bool IsMale() const;
    // Pets carry no sex.
    bool IsPet() const;

    // ---- Looks (ZebRecordAppearance.cpp) ----
    // The "event_extra" key of an outfit kind; "maz_description_unknown"
    // for a kind outside the four.
    static const char* GetMAZDescriptionObjectName(MAZDescription::Type type);
    MAZDescription GetMAZDescription(MAZDescription::Type type) const override;
    // Writes the kind's record and marks the outfit changed.
    void SetMAZDescription(const MAZDescription& description, MAZDescription::Type type) override;
    bool HasOutfitChanged() const;
    void ClearOutfitChanged();
    // Keeps a copy of the main look before the player edits it.
    void CacheAppearance();
    void ResetCachedAppearance();
    // Whether the main look differs from the kept copy in eyes, hair,
    // clothes, effects or accessory (age, sex, skin and head are not
    // compared); false without a kept copy.
    bool HasAppearanceChanged() const;

    // ---- Names (ZebRecordAppearance.cpp) ----
    // "name"; when it is empty, the localised text of "nameid" (unless that
    // is empty or STRING_NULL).
    String GetFirstName() const;
    void SetFirstName(const String& name);
    // The surname of the home's house; empty without a house record.
    String GetLastName() const;
    // Sets the home house's surname; nothing without a house record.
    void SetLastName(const String& name);
    // The first name, and with a home house one space and its surname.
    String GetName() const;
    // A random first and last name from the localised name lists of the
    // sex ("FEMALE" for SexFemale, else "MALE"); an empty list leaves that
    // output as passed.
    static void GetRandomName(const Symbol& sex, String& first, String& last);

    // ---- Careers, hobbies, tokens and action log (ZebRecordCareer.cpp) ----
    // "career"/"career".
    Symbol GetCareerID() const;
    // The career factory's definition; null for CAREER_NONE or an id it
    // does not know.
    const Career* GetCareer() const;
    // Writes career, level and optional start time index (and progress 0
    // when asked), then records the level as attained in that career.
    void SetCareer(const Symbol& career, int level, int optionalStartTimeIndex, bool resetProgress);
    int GetCareerLevel() const;
    float GetCareerLevelProgress() const;
    // Progress rises at most to 1; a negative delta lowers it without bound.
    void AdjustCareerLevelProgress(float delta);
    int GetCareerDaysWorked() const;
    void SetCareerDaysWorked(int days);
    void CareerDayWorked();
    int GetCareerDaysMissed() const;
    void SetCareerDaysMissed(int days);
    void SetCareerRequested(const Symbol& career);
    long long GetLastTimeWorked() const;
    long long GetPreviousLastTimeWorked() const;
    // Keeps the stored time as the previous one, then stores `time`.
    void SetLastTimeWorked(long long time);
    // The scene's absolute game time; nothing without a scene.
    void SetAbsTimeStartedWork();
    int GetAbsTimeStartedWork() const;
    int GetOptionalStartTimeIndex() const;
    bool HasOptionalStartTime() const { return GetOptionalStartTimeIndex() != -1; }
    int GetStarsDiscovered() const;
    float GetSkillRateFactor() const;
    void SetSkillRateFactor(float factor);
    // A negative delay is stored as 0.
    void SetTimeoutDelay(int delay);
    // The level recorded for the career; -1 when it has no entry.
    int GetCareerLevelAttained(const Symbol& career) const;
    // Overwrites the recorded level, lower or higher.
    void SetCareerLevelAttained(const Symbol& career, int level);
    // The recorded level is the career's last.
    bool IsCareerMaxed(const Symbol& career) const;
    // The hobby level for a hobby the career factory knows, else the
    // career level attained.
    int GetCareerOrHobbyLevel(Symbol id) const;

    // The first "hobbies" entry of that id; an invalid view when none.
    Hobby GetHobby(const Symbol& hobby) const;
    Hobby GetCurrentHobby() const;
    // -1 unless the hobby is the current one and has an entry.
    int GetHobbyLevel(const Symbol& hobby) const;
    // Appends an entry for the hobby, held or not.
    void AddHobby(const Symbol& hobby);
    // Gives a new id an entry; an empty id clears the current hobby.
    void SetCurrentHobby(const Symbol& hobby);

    // The first token entry of that id, or -1; creates an empty "tokens".
    int GetTokenIndex(const Symbol& token);
    bool HasToken(const Symbol& token) { return GetTokenIndex(token) != -1; }
    // A held token keeps its context.
    void AddToken(const Symbol& token, const Symbol& context);
    // Gives back the tokens of the context whose item the main look no
    // longer contains.
    void CheckTokens(const Symbol& context);

    // The log keeps the last ten actions, newest first.
    void ActionLogAdd(const Symbol& action, const Symbol& otherZeb, const Symbol& otherAction);
    // Logs the ended action (with the partner's latest one) and advances
    // the career skill of a learning Zeb, promoting it through the live Zeb.
    void UpdateOnActionEnd(Symbol action, IZebObject* zeb, IZebObject* partner);

    // ---- Family and relationships (ZebRecordFamily.cpp) ----
    // "parent1" and "parent2" of "event_extra"; either may be empty.
    void SetParents(const Symbol& parent1, const Symbol& parent2);
    void GetParentIDs(Symbol& parent1, Symbol& parent2) const;
    // False for the empty id.
    bool IsParent(const Symbol& id) const;
    // The controllable, living Zebs (in the population's order) that name
    // this Zeb as a parent.
    std::vector<Symbol> GetChildren() const;
    // An adult with a child that is not adult and has no other living parent.
    bool IsOnlyParent() const;

    int GetRelationshipCount() const;
    // An empty handle outside the list.
    ZebRelationship GetRelationshipAtIndex(int index) const;
    bool HasRelationship(const Symbol& target) const;
    // The first relationship toward the target; a new one when there is
    // none, shared with every Zeb of the save's "zebs" that has the target's
    // id (one-sided when no Zeb has it).
    ZebRelationship GetRelationship(const Symbol& target);
    // Appends an element toward `target` to the Zeb object's "relationships"
    // (made when it lacks them); empty when the object cannot take one.
    static serialization::Object CreateUnilateralRelationship(serialization::Object zeb, const Symbol& target);
    // Moves the relationship (made when needed) into the state, with both
    // levels back at 0.
    void ChangeRelationshipState(const Symbol& target, const Symbol& state);
    // Some relationship in the state whose target has a living record.
    bool HasRelationshipWithState(const Symbol& state) const;
    // Some relationship is in the spouse state, whether or not the spouse lives.
    bool IsMarried() const;
    // The first partner, fiancee or spouse relationship; empty when none.
    ZebRelationship GetPartnerRelationship() const;

private:
    serialization::Object ReadCareerObject() const;
    // Whether the kept career id still stands: neither the Zeb object nor
    // its career object was written since it was read.
    bool IsKeptCareerIdCurrent() const;
    serialization::Object ReadCareerExtra() const;
    serialization::Object GetOrCreateCareerObject();
    serialization::Object GetOrCreateCareerExtra();
    serialization::Array GetOrCreateCareerLevels();
    serialization::Array GetOrCreateActionLog();


    serialization::Object m_Zeb;
    serialization::Object m_ObjectRecordObject;
    SaveGame* m_SaveGame;
    // Keeps the database alive while the record is held.
    std::shared_ptr<serialization::Database> m_Database;
    Symbol m_ID;
    Symbol m_ObjectType;
    bool m_Dead = false;
    MotiveKeeper m_MotiveKeeper;
    serialization::Array m_Relationships;
    serialization::Object m_Career;
    serialization::Object m_CareerExtra;
    serialization::Array m_CareerLevels;
    TraitKeeper m_TraitKeeper;
    serialization::Object m_EventExtra;
    std::unique_ptr<BuffKeeper> m_BuffKeeper;
    serialization::Array m_ActionLog;
    serialization::Object m_ZebPersistence;
    // What a read of a key asked every tick (the map location by the buff
    // conditions, the home by the work reminders) looked up for the
    // database image of this serial and the object it read: the index of
    // the key's string, and where its entry was found. A key that was not
    // among the strings is looked up again once the strings grow.
    struct KeyLookup {
        uint64_t m_ImageSerial = 0;
        int m_Object = -1;
        int m_Name = -1;
        int m_StringCount = 0;
        uint32_t m_EntryHint = 0;
    };
    // Object::Read of `key` through `lookup`.
    template <class T>
    static bool ReadKeptKey(const serialization::Object& object, const char* key, KeyLookup& lookup, T* out);
    mutable KeyLookup m_MapLocationLookup;
    mutable KeyLookup m_HomeLookup;
    // The career object while this record has no handle to it (the work
    // reminders ask every person's career every tick, most of them without
    // one).
    mutable KeyLookup m_CareerLookup;
    // The default outfit's age and sex as last read, with the write stamps
    // of the extra object and of the outfit they were read from: while
    // neither object is written (and no change touches every object) they
    // would read the same again. The house options' households ask every
    // Zeb's age each time their row is formed.
    struct KeptLook {
        bool m_Known = false;
        uint64_t m_ExtraStamp = 0;
        int m_Outfit = -1;
        uint64_t m_OutfitStamp = 0;
        Symbol m_Age;
        Symbol m_Sex;
    };
    mutable KeptLook m_KeptLook;
    // The kept look, read again when it no longer stands.
    const KeptLook& GetLook() const;
    Symbol GetAge() const;
    // The career id as last read, with the write stamps of the Zeb object
    // and of the career object it was read from: while neither object is
    // written (and no change touches every object) the id read again would
    // be the same, so the reminders' tick reads no entry.
    struct KeptCareerId {
        bool m_Known = false;
        uint64_t m_ZebStamp = 0;
        int m_CareerObject = -1;
        uint64_t m_CareerStamp = 0;
        Symbol m_Id;
        // Whether m_Id is the "no career" symbol, worked out with it once:
        // most people have none, and the reminders ask every tick.
        bool m_None = false;
    };
    mutable KeptCareerId m_KeptCareerId;
    // The relationship last found by GetRelationship: the array it lies in
    // and its index there, with the write stamps of the Zeb object and of
    // the array. While neither is written (and no change touches every
    // object) the Zeb names the same array and its elements, inline
    // structs, are as they were, so the same target is found at the same
    // index; an action's reactions ask for one relationship several times.
    struct KeptRelationship {
        Symbol m_Target;
        serialization::Array m_Array;
        int m_Index = -1;
        uint64_t m_ZebStamp = 0;
        uint64_t m_ArrayStamp = 0;
    };
    KeptRelationship m_KeptRelationship;
};

} // namespace qf::app
