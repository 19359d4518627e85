// Bringing an older save to the current layout: what every migration step
// shares (its version test, extended structs, dated triggers) and the steps
// for the layouts 1 to 4.
#include "savegame/SaveGameMigration.h"

#include "savegame/SaveGame.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ObjectTypePredicates.h"
#include "savegame/SaveArrayElement.h"
#include "VNStdC/DateTime.h"
#include "game/Time.h"
#include "network/OnlineFriendCache.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/FieldPlaces.h"
#include "qf/serialization/Struct.h"
#include "social/LeaderboardKeeper.h"
#include "worldgrid/Facing.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace qf::app {

namespace {

// ExtendSaveStruct declares the field under this name and MakeExtendedRecord fills it, so both
// must use the same one.
constexpr const char kMigrationExtraName[] = "extra";

// The relationship fields a version-1 record holds, with the types a save
// without the old struct gets them in.
struct MigrationFieldSpec {
    const char* m_Name;
    serialization::PrimitiveType m_Type;
};

// Reads `name` of `from` with `fallback` and writes it into `to`.
template <class T>
void MigrationCopyField(const serialization::Object& from, serialization::Object& to, const char* name,
                        const T& fallback)
{
    // The fallback is written as well, so the new record has the field set even where the old
    // record lacked it or there was no old record at all.
    to.Set(name, from.Get<T>(name, fallback));
}

// Arrays and objects are referenced, never duplicated; an absent one stays
// absent.
void MigrationCopyReference(const serialization::Object& from, serialization::Object& to, const char* name)
{
    const serialization::Array array = from.GetArray(name);
    if (array.IsValid()) {
        to.Set(name, array);
        return;
    }
    const serialization::Object object = from.GetObject(name);
    if (object.IsValid())
        to.Set(name, object);
}

// The engine's date-time counts from its own calendar origin; the game clock
// and every stored time count from 1 January 1970 UTC.
int64_t MigrationClockSeconds(const VN::StdC::DateTime& date)
{
    VN::StdC::DateTime origin;
    origin.Set(1970, 1, 1, 0, 0, 0);
    // Both dates count from the same calendar origin, so it cancels out: 2 January 1970 at 0:00:00
    // gives 86400.
    return date.GetSeconds() - origin.GetSeconds();
}

} // namespace

// Runs the steps in rising order, and each decides for itself whether it is due. A save at version
// 2 passes over step 1, runs step 2, which stores version 3, and so becomes due for step 3 within
// the same call. The order matters for the data too: step 3 reads the "buildingunlocks" array that
// step 2 has rebuilt.
void SaveGameMigration::UpgradeLayout()
{
    UpgradeFromVersion1();
    UpgradeFromVersion2();
    UpgradeFromVersion3();
    UpgradeFromVersion4();
    UpgradeFromVersion5();
    UpgradeFromVersion6();
    UpgradeFromVersion7();
    UpgradeFromVersion8();
    UpgradeFromVersion9();
    UpgradeFromVersion10();
    UpgradeFromVersion11();
    UpgradeFromVersion12();
}

void SaveGameMigration::UpdateGoals()
{
    UpdateGoalsFromVersion1();
    UpdateGoalsFromVersion2();
}

serialization::Database& SaveGameMigration::Database()
{
    return m_Save.GetDatabase();
}

serialization::Object SaveGameMigration::Root()
{
    return m_Save.GetRoot();
}

// Fills `read` so that entry i is the type of object i, which lets the caller go back to the
// object by its index. `types` must have been made with "type" as its first field, since place 0
// is what gets read. An array of object references is read straight from its storage; any other
// array goes element by element through handles.
void SaveGameMigration::ReadPlacedObjectTypes(serialization::FieldPlaces& types, const serialization::Array& objects,
                                              std::vector<Symbol>& read)
{
    // The caller hands in the same vector for house after house, so the entries of the previous
    // one must go first.
    read.clear();
    serialization::Database* database = objects.GetDatabase();
    int count = 0;
    const uint8_t* elements = database && objects.GetElementType().m_Type == serialization::TYPE_OBJECT
                                  ? objects.GetElements(count)
                                  : nullptr;
    const size_t stride = size_t(objects.GetStride());
    // A stride below four bytes cannot hold the 32-bit reference copied below, so such an array
    // takes the slower way.
    if (!elements || stride < sizeof(int32_t)) {
        const int size = objects.Size();
        for (int index = 0; index < size; ++index)
            read.push_back(objects.GetObject(index).GetSymbol("type"));
        return;
    }
    // Reads write nothing: the run of references stays where it is.
    read.reserve(size_t(count));
    for (int index = 0; index < count; ++index) {
        int32_t reference = -1;
        // Element i starts at i times the stride, so with a stride of 4 the element 3 starts at
        // byte 12. Copying the bytes avoids reading an int32_t through an address that may not be
        // aligned for it.
        std::memcpy(&reference, elements + size_t(index) * stride, sizeof(reference));
        qf::Symbol type;
        // A type that cannot be read still takes up an entry, as an empty symbol; leaving it out
        // would shift every later entry onto the wrong object.
        read.push_back(types.ReadSymbolOf(*database, reference, 0, &type) ? Symbol(type) : Symbol());
    }
}

// Step n takes saves up to and including version n: at version 2, step 1 is no longer due but step
// 2 is.
bool SaveGameMigration::IsMigrationStepDue(int step) const
{
    return m_Save.GetCurrentSaveVersion() <= step;
}

void SaveGameMigration::StoreMigrationStepVersion(int step)
{
    // Steps 1 and 2 store the bare next number, so step 2 stores 3. From step 3 on the debug
    // offset is added: step 3 stores 4 with an offset of 0, and 104 with an offset of 100.
    m_Save.SetCurrentSaveVersion(step <= 2 ? step + 1 : step + 1 + SaveGame::GetDebugSavegameVersionOffset());
}

// Makes the struct named like the old one with "2" added, such as "BuildingUnlock2", holding the
// old fields in their old order and then the extra object. Only the declaration is made here; the
// values are copied by the steps. The result is invalid when the old struct does not exist, and
// callers must allow for that.
serialization::Struct SaveGameMigration::ExtendSaveStruct(const char* oldName)
{
    const std::string newName = std::string(oldName) + "2";
    serialization::Struct extended = Database().GetStruct(newName.c_str());
    // A struct that already exists is returned as it stands, with no fields added to it.
    if (extended.IsValid())
        return extended;
    const serialization::Struct old = Database().GetStruct(oldName);
    if (!old.IsValid())
        return serialization::Struct();
    extended = Database().CreateStruct(newName.c_str());
    if (!extended.IsValid())
        return extended;
    const int count = old.GetFieldCount();
    for (int i = 0; i < count; ++i) {
        const serialization::Field field = old.GetField(i);
        extended.AddField(field.GetName(), field.GetType());
    }
    extended.AddField(kMigrationExtraName, serialization::FieldType(serialization::TYPE_OBJECT, 0));
    return extended;
}

serialization::Object SaveGameMigration::MakeExtendedRecord(const serialization::Struct& extended)
{
    // Without a struct the record becomes a plain object, so a save that never declared the old
    // struct can still be converted.
    serialization::Object record = extended.IsValid() ? Database().CreateObject(extended) : Database().CreateObject();
    // Each record gets an extra object of its own, so writing to one does not show in another.
    record.Set(kMigrationExtraName, Database().CreateObject());
    return record;
}

int64_t SaveGameMigration::LocalDateToUTC(int year, int month, int day, int hour, int minute, int second)
{
    VN::StdC::DateTime date;
    date.Set(uint32_t(year), uint32_t(month), uint32_t(day), uint32_t(hour), uint32_t(minute), uint32_t(second));
    // Taking off the offset turns local time into UTC: 16 February 2012 at 0:00:00 counts as
    // 1329350400, and an offset of 3600 makes it 1329346800. The offset is the one in force when
    // the migration runs, not one looked up for the date.
    return MigrationClockSeconds(date) - Time::GetTzOffset();
}

void SaveGameMigration::AddPermanentTrigger(const char* key, int64_t start, int64_t end)
{
    m_Save.AddTrigger(SaveGame::TriggerData(Symbol(key), Symbol(), SaveGame::TriggerData::kLasting, start, end));
}

// Replaces the "bilateral" record of each relationship with one of the extended struct. The map
// carries the sharing across: the first Zeb to reach an old record creates its replacement, and
// the other Zeb finds that same replacement and stores it too.
void SaveGameMigration::UpgradeFromVersion1()
{
    if (!IsMigrationStepDue(1))
        return;
    StoreMigrationStepVersion(1);

    const serialization::Struct extended = ExtendSaveStruct("BilateralRelationship");
    // Both Zebs of a relationship share one record; keyed by the record's
    // identity, each is converted once and stays shared.
    std::unordered_map<int64_t, serialization::Object> replacements;
    const serialization::Array zebs = Root().GetArray("zebs");
    for (int z = 0; z < zebs.Size(); ++z) {
        const serialization::Object zeb = zebs.GetObject(z);
        const serialization::Array relationships = zeb.GetArray("relationships");
        for (int r = 0; r < relationships.Size(); ++r) {
            serialization::Object element = relationships.GetObject(r);
            if (!element.IsValid())
                continue;
            const serialization::Object old = element.GetObject("bilateral");
            // Elements without a record each get one of their own, from defaults.
            const bool shared = old.IsValid();
            // The object index fills the upper 32 bits and the data offset the lower: index 5 with
            // offset 64 gives 21474836544. The cast to uint32_t keeps a negative offset from
            // spreading its sign into the upper half.
            const int64_t identity = (int64_t(old.GetObjectIndex()) << 32) | uint32_t(old.GetDataOffset());
            // Elements without a record stay out of the map, both here and at the insertion below.
            // Their invalid handles could all give one identity, and unrelated Zebs would then end
            // up sharing a relationship.
            auto found = shared ? replacements.find(identity) : replacements.end();
            serialization::Object replacement;
            if (found != replacements.end()) {
                replacement = found->second;
            } else {
                replacement = MakeExtendedRecord(extended);
                MigrationCopyField(old, replacement, "state", Symbol());
                MigrationCopyField<int32_t>(old, replacement, "flags", 0);
                MigrationCopyField<float>(old, replacement, "friendship_level", 0.0f);
                MigrationCopyField<float>(old, replacement, "romance_level", 0.0f);
                MigrationCopyReference(old, replacement, "commodities");
                if (shared)
                    replacements.emplace(identity, replacement);
            }
            element.Set("bilateral", replacement);
        }
    }

    AddPermanentTrigger("EVENT_PINK_UNLOCK", LocalDateToUTC(2012, 2, 16), -1);
    AddPermanentTrigger("EVENT_FIRE_UNLOCK", LocalDateToUTC(2012, 2, 23), -1);
}

void SaveGameMigration::UpgradeFromVersion2()
{
    if (!IsMigrationStepDue(2))
        return;
    StoreMigrationStepVersion(2);
    AddGoalsFromVersion(3);

    // Must be asked before ExtendSaveStruct, which creates the struct when it is absent. Asked
    // afterwards, a struct made just now would look as if the save had already declared it, and
    // "lot_type" would not be added.
    const bool declared = Database().GetStruct("BuildingUnlock2").IsValid();
    serialization::Struct extended = ExtendSaveStruct("BuildingUnlock");
    // The building state code stores each entry's lot type, as the new-game
    // layout declares it; without the field every such write would be lost.
    if (!declared && extended.IsValid() && !extended.HasField("lot_type"))
        extended.AddField("lot_type", serialization::FieldType(serialization::TYPE_INT32, 0));
    serialization::Object root = Root();
    const serialization::Array old = root.GetArray("buildingunlocks");
    // The elements are extended records where the struct exists, otherwise references to plain
    // objects; the copying below works the same for both.
    serialization::Array rebuilt = extended.IsValid()
                                       ? Database().CreateArray(extended, old.Size())
                                       : Database().CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0),
                                                                 old.Size());
    for (int i = 0; i < old.Size(); ++i) {
        const serialization::Object entry = old.GetObject(i);
        serialization::Object record = GetOrCreateSaveArrayElement(rebuilt, i);
        if (!record.IsValid())
            continue;
        // Only the fields named here carry their values over. A field the old struct had beyond
        // these is declared in the new one, but its value is not copied.
        MigrationCopyField(entry, record, "buildingid", Symbol());
        MigrationCopyField<int32_t>(entry, record, "unlocked", 0);
        // The type is spelled out because a bare 0 would make the template read and write an int,
        // and this field is a 64-bit time.
        MigrationCopyField<int64_t>(entry, record, "sublimate_time", 0);
        MigrationCopyField<int32_t>(entry, record, "reward_countdown_millis", 0);
        MigrationCopyField<int32_t>(entry, record, "index", 0);
        MigrationCopyField<int64_t>(entry, record, "last_update", 0);
        MigrationCopyField(entry, record, "alarmid", Symbol());
        serialization::Object extra = Database().CreateObject();
        record.Set(kMigrationExtraName, extra);
        // The new house index starts out equal to the entry's old index: an entry with index 2
        // gets 2 in both places. The object is already attached to the record, and the handle
        // still writes into it.
        extra.Set<int32_t>("index_house", entry.Get<int32_t>("index", 0));
    }
    // The root is switched over only once the loop is done, as the loop reads its entries from the
    // old array.
    root.Set("buildingunlocks", rebuilt);

    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (!factory)
        return;
    const vnstl::vector<const ObjectType*> rotated = factory->FindObjectTypes(ObjectRotationOverridePredicate());
    if (rotated.empty())
        return;
    const serialization::Array houses = root.GetArray("houses");
    // Kept outside the loop so that what it has learned about where the field lies serves all the
    // houses.
    serialization::FieldPlaces types({"type"});
    std::vector<Symbol> placedTypes;
    for (int h = 0; h < houses.Size(); ++h) {
        const serialization::Array objects = houses.GetObject(h).GetArray("objects");
        // A turn writes only its object's facing, which no type read depends on.
        ReadPlacedObjectTypes(types, objects, placedTypes);
        for (int o = 0; o < int(placedTypes.size()); ++o) {
            const ObjectType* type = factory->GetObjectType(placedTypes[size_t(o)]);
            if (!type)
                continue;
            serialization::Object placed = objects.GetObject(o);
            for (const ObjectType* listed : rotated) {
                // IsType is asked of the placed object's type against each listed type, and the
                // first match in the factory's order decides the offset. The break below keeps an
                // object that matches several listed types from being turned more than once.
                if (!type->IsType(listed->GetID()))
                    continue;
                const int sum = listed->GetExtraData<int32_t>("angle_offset", 0) + placed.Get<int32_t>("facing", 0);
                // The raw sum is not stored: it is turned into a facing and back, so the field
                // ends up with a rotation that belongs to a facing.
                placed.Set<int32_t>("facing", Facing::FacingToRotation(Facing::RotationToFacing(sum)));
                break;
            }
        }
    }

    AddPermanentTrigger("EVENT_JAPANESE_UNLOCK", LocalDateToUTC(2012, 3, 15), LocalDateToUTC(2012, 4, 15));
    AddPermanentTrigger("EVENT_NEOTOKYO_UNLOCK", LocalDateToUTC(2012, 3, 30), LocalDateToUTC(2012, 4, 15));
}

void SaveGameMigration::UpgradeFromVersion3()
{
    if (!IsMigrationStepDue(3))
        return;
    StoreMigrationStepVersion(3);

    // Kept as the released game dated it: the year 2000 with today's month
    // and day, and no local offset.
    VN::StdC::DateTime start(VN::StdC::DateTime::kTimeFrameLocal);
    start.Set(2000, 0, 0, 0, 0, 0);
    VN::StdC::DateTime end;
    // This end is the same moment on every device, 1335427201 in the game clock's count, because
    // it does not go through LocalDateToUTC.
    end.Set(2012, 4, 26, 8, 0, 1);
    AddPermanentTrigger("EVENT_EASTER_ITEMS_AVAILABLE", MigrationClockSeconds(start),
                        MigrationClockSeconds(end));

    const serialization::Array unlocks = Root().GetArray("buildingunlocks");
    const Symbol petStore("OBJECT_MM_PETSTORE");
    for (int i = 0; i < unlocks.Size(); ++i) {
        const serialization::Object entry = unlocks.GetObject(i);
        if (entry.Get<Symbol>("buildingid", Symbol()) == petStore && entry.Get<bool>("unlocked", false)) {
            // The start is the beginning of 1970 in local time, so an offset of 3600 gives -3600.
            // That lies far in the past, and the trigger has already started when it is added. One
            // matching entry is enough, hence the break.
            AddPermanentTrigger("EVENT_PETSTORE_BUILT", 0 - Time::GetTzOffset(), -1);
            break;
        }
    }
}

// Adds goals and one dated trigger; unlike steps 1 and 2, it rebuilds no records of its own.
void SaveGameMigration::UpgradeFromVersion4()
{
    if (!IsMigrationStepDue(4))
        return;
    StoreMigrationStepVersion(4);
    AddGoalsFromVersion(4);
    AddPermanentTrigger("EVENT_DOGPACK_1_UNLOCK", LocalDateToUTC(2012, 5, 17), -1);
}

} // namespace qf::app
