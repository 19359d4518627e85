// The save game's Zeb records: the list mirrored from "zebs", new Zebs with
// their ids and voices, and new children with their looks and family.
#include "savegame/SaveGame.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "maz/MAZDescription.h"
#include "maz/MAZEditor.h"
#include "maz/MAZModelFactory.h"
#include "qf/Format.h"
#include "qf/serialization/Struct.h"
#include "sound/AudioData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>
#include <unordered_set>

namespace qf::app {

namespace {

// Keeps the array "zebs" of the save and the list m_ZebRecords in step: one is rebuilt from the
// other after loading, and both grow by one when a Zeb is created. CreateZebRecordCommon builds
// the stored object and its record, and the adult and child paths then add looks, home and
// relationships to that record. MakeNewZebID reads the record list, so the list must be filled
// before an id is asked for. A child's look comes from its parents' records and the appearance
// data, with random draws for what is left open. The house queries at the end pick married adults
// from a house's occupants.
constexpr int kZebGoalSlotCount = 5;
constexpr int kZebTraitSlotCount = 5;

// An array of `count` default elements of the struct, or of free-form
// objects when the save does not declare it.
serialization::Array ZebsNewStructArray(serialization::Database& database, const char* structName, int count)
{
    const serialization::Struct declared = database.GetStruct(structName);
    if (declared.IsValid())
        return database.CreateArray(declared, count);
    return database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), count);
}

// The new child's age decides its object type; any other age has none.
Symbol ZebsChildObjectType(const Symbol& age)
{
    if (age == MAZDescription::AgeToddler)
        return Symbol(OBJECT_TODDLER);
    if (age == MAZDescription::AgeInfant)
        return Symbol(OBJECT_INFANT);
    if (age == MAZDescription::AgeTween)
        return Symbol(OBJECT_TWEEN);
    return Symbol();
}

} // namespace

// Drops the old records and makes one for each element of "zebs", in the same order. Pass true to
// run Initialize on each record before it joins the list; with false the records only wrap the
// stored data.
void SaveGame::CreateZebRecords(bool initialise)
{
    m_ZebRecords.clear();
    const serialization::Array zebs = GetRoot().GetArray("zebs");
    const int count = zebs.Size();
    m_ZebRecords.reserve(size_t(count));
    // The Zebs share their structs: their fields are found once.
    ZebRecord::Places places;
    for (int index = 0; index < count; ++index) {
        auto record = std::make_shared<ZebRecord>(this, m_Database, zebs.GetObject(index), places);
        if (initialise)
            record->Initialize();
        m_ZebRecords.push_back(std::move(record));
    }
}

Symbol SaveGame::MakeNewZebID(const char* pattern) const
{
    // Ids in use: a save may already hold a higher number of the pattern
    // (Zebs are never removed), and two Zebs must never share an id.
    std::unordered_set<int> taken;
    // Ids are compared by the symbol's number, which stands for the whole formatted text, so an id
    // made from another pattern blocks a candidate only when the texts are equal.
    for (const ZebRecordPointer& record : m_ZebRecords)
        taken.insert(int(record->GetID()));
    const CString text(pattern ? pattern : "");
    // With 3 records the numbers tried are 4 to 7. That is four candidates against at most three
    // taken ids, so a pattern that uses the number always finds a free one. Without any records
    // just the number 1 is tried.
    const int first = int(m_ZebRecords.size()) + 1;
    // Distinct numbers give distinct ids, so one of these is free; a
    // pattern without a number gives its one id, taken or not.
    for (int number = first; number <= first + int(m_ZebRecords.size()); ++number) {
        const Symbol id(Format(text, number).c_str());
        if (taken.count(int(id)) == 0)
            return id;
    }
    // Reached when the pattern ignores the number and its one id is taken. The id returned is then
    // already in use, so callers need a pattern with a number to get a unique one.
    return Symbol(Format(text, first).c_str());
}

void SaveGame::InitZebObject(serialization::Object& zeb)
{
    zeb.Set("goal_list", ZebsNewStructArray(*m_Database, "Goal", kZebGoalSlotCount));
}

SaveGame::ZebRecordPointer SaveGame::CreateZebRecordCommon(const Symbol& id, const Symbol& objectType)
{
    serialization::Database& database = *m_Database;
    serialization::Object root = GetRoot();
    serialization::Array zebs =
        root.GetOrCreateArray("zebs", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    // Makes room for the new Zeb at the end; the slot is filled further down, once the object has
    // its fields.
    zebs.Resize(zebs.Size() + 1);

    const serialization::Struct zebStruct = database.GetStruct("Zeb");
    // A save that declares no "Zeb" struct gets a free-form object, as the lists below do for
    // their own structs.
    serialization::Object zeb = zebStruct.IsValid() ? database.CreateObject(zebStruct) : database.CreateObject();
    zeb.Set("zebid", id);
    InitZebObject(zeb);
    zeb.Set("career_extra", database.CreateObject());
    zeb.Set("event_extra", database.CreateObject());
    zeb.Set("object_record", database.CreateObject());
    zeb.Set("action_log", ZebsNewStructArray(database, "ActionLogItem", 0));
    zeb.Set("motives", ZebsNewStructArray(database, "Motive", 0));
    zeb.Set("career_levels", ZebsNewStructArray(database, "LevelAttained", 0));
    zeb.Set("buffs", ZebsNewStructArray(database, "Buff", 0));
    zeb.Set("buffs_enabled", true);
    zeb.Set("watcher_list", ZebsNewStructArray(database, "Watcher", 0));
    zeb.Set("perks", database.CreateArray(serialization::FieldType(serialization::TYPE_SYMBOL, 0), 0));
    zeb.Set("traits", ZebsNewStructArray(database, "Trait", kZebTraitSlotCount));
    zeb.Set("name", String());
    // Starts out marked as not valid, so a reader can tell that nothing has been stored in it yet.
    serialization::Object persistence = database.CreateObject();
    persistence.Set("valid", false);
    zeb.Set("zeb_persistence", persistence);
    zeb.Set("objectType", objectType);
    zebs.Set(zebs.Size() - 1, zeb);

    auto record = std::make_shared<ZebRecord>(this, m_Database, zeb);
    const AudioData* audio = AudioData::GetInstance();
    // Without audio data both bounds are 0. The draw is made for every new Zeb, pets included.
    record->SetVoice(Random::GetInt(0, audio ? audio->GetNumZebVoices() : 0));
    // Must follow the draw, because it replaces a pet's random voice with a fixed one. It leaves
    // the object alone when the type is unknown or is not a pet.
    RepairPetVoice(zeb);
    record->Initialize();
    m_ZebRecords.push_back(record);
    return record;
}

SaveGame::ZebRecordPointer SaveGame::CreateZebRecord(const Symbol& id, const Symbol& objectType)
{
    ZebRecordPointer record = CreateZebRecordCommon(id, objectType);
    // The plain path gives the Zeb an empty description as its main look; callers that want
    // another one set it afterwards.
    record->SetMAZDescription(MAZDescription(), MAZDescription::Default);
    return record;
}

void SaveGame::RepairPetVoice(serialization::Object zeb) const
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* type = factory ? factory->GetObjectType(zeb.Get<Symbol>("objectType", Symbol())) : nullptr;
    if (!type || !type->IsType(Symbol(OBJECT_ABSTRACT_PET)))
        return;
    // The id's text decides: OBJECT_DOG_ROBOT contains "_ROBOT" and gets voice 1, OBJECT_CAT gets
    // 0.
    const bool robot = std::strstr(type->GetID().c_str(), "_ROBOT") != nullptr;
    zeb.Set<int32_t>("voice_type", robot ? 1 : 0);
}

SaveGame::ZebRecordPointer SaveGame::CreateChildZebRecord(const Symbol& id, const Symbol& age, const Symbol& parent1,
                                                          const Symbol& parent2, const Symbol& home,
                                                          bool withoutInheritance, const Symbol& sex)
{
    // An age other than toddler, infant or tween still creates the record, but with an empty
    // object type.
    ZebRecordPointer child = CreateZebRecordCommon(id, ZebsChildObjectType(age));

    // Either parent may have no record. After the swap below, `first` is null only when both are
    // missing, so the look code needs to test `first` alone to know whether there is a parent to
    // start from.
    ZebRecordPointer first = GetZebRecord(parent1);
    ZebRecordPointer second = GetZebRecord(parent2);
    // A single known parent always comes first.
    if (!first)
        std::swap(first, second);

    MAZDescription look = NewChildLook(first.get(), second.get(), age, sex, withoutInheritance);
    child->SetMAZDescription(look, MAZDescription::Default);
    // The naked outfit is derived from the finished look, so the main look has to be settled
    // first.
    child->SetMAZDescription(NakedOutfitOf(look), MAZDescription::Naked);
    child->SetHome(home);
    // Takes the parent ids as they were passed, not the swapped records, so a parent without a
    // record can still be linked.
    LinkNewChildToFamily(*child, parent1, parent2);
    child->SetBuffsEnabled(true);
    return child;
}

MAZDescription SaveGame::NewChildLook(const ZebRecord* first, const ZebRecord* second, const Symbol& age,
                                      const Symbol& sex, bool withoutInheritance) const
{
    // A given sex is used as it is; the coin is tossed only for an empty symbol.
    const Symbol chosenSex =
        int(sex) != 0 ? sex : (Random::GetBool() ? MAZDescription::SexFemale : MAZDescription::SexMale);
    IGameApplication* application = GetApplication();
    const MAZModelFactory* factory = application ? application->GetMAZModelFactory() : nullptr;
    if (!factory) {
        // Without the appearance data nothing can be snapped or drawn: the
        // child starts from its parent's look with its own age and sex.
        MAZDescription look = first ? first->GetMAZDescription(MAZDescription::Default) : MAZDescription();
        look.m_Age = age;
        look.m_Sex = chosenSex;
        if (age == MAZDescription::AgeTween) {
            look.SetPart(MAZDescription::TorsoType, Symbol("school"));
            look.SetPart(MAZDescription::LegsType, Symbol("school"));
        }
        return look;
    }

    MAZEditor editor(*factory);
    if (first)
        editor.SetMAZDescription(first->GetMAZDescription(MAZDescription::Default), 0);
    // Age and sex are set after the parent's look is loaded, which would otherwise overwrite them,
    // and before the random draw, which then works on a child of the right age and sex.
    editor.SetPart(MAZDescription::AgeType, age);
    editor.SetPart(MAZDescription::SexType, chosenSex);
    // Tweens get the school outfit and keep the rest of the first parent's look; the other ages
    // are randomized instead.
    if (age == MAZDescription::AgeTween) {
        editor.SetPart(MAZDescription::TorsoType, Symbol("school"));
        editor.SetPart(MAZDescription::LegsType, Symbol("school"));
    } else {
        editor.Randomize(0, MAZEditor::kIgnoreInventory);
    }
    // Runs after the randomizing so that inherited features replace the random ones. Both parents
    // must have records; with one, the child keeps what the steps above gave it.
    if (!withoutInheritance && first && second) {
        const MAZDescription looks[2] = { first->GetMAZDescription(MAZDescription::Default),
                                          second->GetMAZDescription(MAZDescription::Default) };
        // Skin, hair colour and eyes each have their own draw, so a child can have one parent's
        // skin and the other's hair colour.
        editor.SetPart(MAZDescription::SkinType, looks[Random::GetBool() ? 1 : 0].GetPart(MAZDescription::SkinType));
        editor.SetPartColor(MAZDescription::HairType,
                            looks[Random::GetBool() ? 1 : 0].GetPartColor(MAZDescription::HairType));
        // Drawn once and used for both sides, since two draws could give the child eyes that do
        // not match.
        const Symbol eye = looks[Random::GetBool() ? 1 : 0].GetPart(MAZDescription::LeftEyeType);
        editor.SetPart(MAZDescription::LeftEyeType, eye);
        editor.SetPart(MAZDescription::RightEyeType, eye);
    }
    return editor.GetMAZDescription();
}

MAZDescription SaveGame::NakedOutfitOf(const MAZDescription& look) const
{
    IGameApplication* application = GetApplication();
    const MAZModelFactory* factory = application ? application->GetMAZModelFactory() : nullptr;
    return factory ? factory->GetOutfit(look.GetBaseModel(), Symbol("naked")) : MAZDescription();
}

void SaveGame::LinkNewChildToFamily(ZebRecord& child, const Symbol& parent1, const Symbol& parent2)
{
    // Siblings through either parent, each once.
    std::vector<Symbol> siblings;
    for (const Symbol& parent : { parent1, parent2 }) {
        if (const ZebRecordPointer record = GetZebRecord(parent)) {
            std::vector<Symbol> children = record->GetChildren();
            // set_union needs both inputs sorted. `siblings` starts empty and afterwards holds an
            // earlier union, which is sorted too. Children A and B of one parent and B and C of
            // the other merge to A, B, C.
            std::sort(children.begin(), children.end());
            std::vector<Symbol> merged;
            std::set_union(siblings.begin(), siblings.end(), children.begin(), children.end(),
                           std::back_inserter(merged));
            siblings = std::move(merged);
        }
    }
    for (const Symbol& sibling : siblings) {
        // The parents' lists may already name the new child, which must not become its own
        // sibling.
        if (sibling != child.GetID())
            child.ChangeRelationshipState(sibling, Symbol(RELATIONSHIP_SIBLING));
    }
    // Only an empty id is skipped here; unlike the sibling search, this step does not ask for the
    // parent's record.
    for (const Symbol& parent : { parent1, parent2 }) {
        if (int(parent) != 0)
            child.ChangeRelationshipState(parent, Symbol(RELATIONSHIP_ACQUAINTANCE));
    }
}

// Writes up to two ids in the order of the occupants and reports no count. With one match parent2
// keeps the caller's value, and with none both do, so callers should pass empty symbols and test
// them afterwards.
void SaveGame::FindParentsForNewChild(const Symbol& house, Symbol& parent1, Symbol& parent2)
{
    int found = 0;
    for (const Symbol& id : GetOccupantsOfHouse(house)) {
        const ZebRecordPointer record = GetZebRecord(id);
        if (!record || !record->IsAdult() || !record->IsMarried())
            continue;
        (found == 0 ? parent1 : parent2) = id;
        if (++found == 2)
            return;
    }
}

// Takes the first two living, married adults among the occupants and asks whether the first has
// the second as spouse. Being married is not enough, since each may be married to someone else.
bool SaveGame::HasMarriedCouple(const Symbol& house)
{
    ZebRecordPointer couple[2];
    int found = 0;
    for (const Symbol& id : GetOccupantsOfHouse(house)) {
        const ZebRecordPointer record = GetZebRecord(id);
        if (!record || record->IsDead() || !record->IsAdult() || !record->IsMarried())
            continue;
        // The loop stops at two, which keeps the index inside the array.
        couple[found] = record;
        if (++found == 2)
            break;
    }
    if (found < 2)
        return false;
    const Symbol spouse = couple[1]->GetID();
    // Asked only once it exists: the test creates no relationship.
    return couple[0]->HasRelationship(spouse) &&
           couple[0]->GetRelationship(spouse).GetRelationshipState() == Symbol(RELATIONSHIP_SPOUSE);
}

} // namespace qf::app
