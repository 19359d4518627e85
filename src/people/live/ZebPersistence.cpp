// The person's saved state: its live state written into and read from the
// record's "zeb_persistence" (the queue with the phase it stands in, its
// posture, locks and timers), and the test of whether a save may be restored.
#include "people/live/ZebPersistence.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/IObjectFactory.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "people/live/FashionDesignComponent.h"
#include "people/live/ZebBuffs.h"
#include "qf/LogBuffer.h"
#include "qf/math/Saturate.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/FieldPlaces.h"
#include "qf/serialization/Struct.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveArrayElement.h"
#include "savegame/SavedTile.h"
#include "savegame/ZebRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qf::app {

namespace {

using serialization::FieldType;

// The tile attribute bits of a tile somebody or something already takes.
constexpr int kPersistenceTakenTileBits = 0x7080;

// The fields of one saved occupancy lock, declared in a save made before
// the template had them.
struct PersistenceLockField {
    // Key of the field inside one saved lock element. Serialize writes the elements of
    // "occupied_objects" under these same names, so a rename has to be made in both places.
    const char* m_Name;
    // Storage type of the field. It has to agree with the type Serialize passes to Set for that
    // name, such as float for "obj_x" and int32 for "obj_id".
    serialization::PrimitiveType m_Type;
};
// PersistenceLockStruct adds these in the order listed, and only when the database has no
// "ObjectLock" yet; a database that already has the struct keeps its own fields, so adding a row
// here does not extend it.
constexpr PersistenceLockField kPersistenceLockFields[] = {
    {"obj_type", serialization::TYPE_SYMBOL}, {"obj_x", serialization::TYPE_FLOAT},
    {"obj_z", serialization::TYPE_FLOAT},     {"obj_id", serialization::TYPE_INT32},
    {"holder", serialization::TYPE_SYMBOL},   {"interest_point", serialization::TYPE_INT32},
    {"valid", serialization::TYPE_BOOL},
};

// The postures that only make sense on an object: their save must name it.
bool PersistencePostureNeedsObject(const Symbol& posture)
{
    // Built on the first call and kept, so the symbols are not made again for each save that is
    // checked. A posture added here makes ValidateSerialisation demand a resolvable posture object
    // for it.
    static const Symbol kSeated[] = {
        Symbol(POSTURE_SITTING_TOILET), Symbol(POSTURE_SITTING_CHAIR), Symbol(POSTURE_SITTING_BED),
        Symbol(POSTURE_RELAXING),       Symbol(POSTURE_LYING_COUCH),   Symbol(POSTURE_LYING_BED),
        Symbol(POSTURE_UP_HIGH),        Symbol(POSTURE_LYING_UP_HIGH), Symbol(POSTURE_SITTING_UP_HIGH),
    };
    return std::find(std::begin(kSeated), std::end(kSeated), posture) != std::end(kSeated);
}

// The holder is saved as a person's ID. A lock without a holder, or whose holder yields no person
// object, gives the empty symbol rather than failing.
Symbol PersistenceHolderID(const OccupiedLock& lock)
{
    const IMapObject* holder = lock.m_Holder ? lock.m_Holder->GetPersonObject() : nullptr;
    return holder ? holder->GetID() : Symbol();
}

// An array whose elements can hold the saved objects: inline structs or
// object references. Any other array (a damaged save) is replaced.
bool PersistenceArrayHoldsObjects(const serialization::Array& array)
{
    const serialization::PrimitiveType type = array.GetElementType().m_Type;
    // Both kinds are accepted because PersistenceSizedArray creates structs when it has a valid
    // definition and object references when it has none.
    return array.IsValid() && (type == serialization::TYPE_STRUCT || type == serialization::TYPE_OBJECT);
}

// The array under `key`, sized to `count`: the stored one resized in place,
// or, when there is none, a new one of the struct (of objects without it).
serialization::Array PersistenceSizedArray(serialization::Object& owner, const char* key,
                                           const serialization::Struct& definition, int count)
{
    serialization::Array array = owner.GetArray(key);
    if (PersistenceArrayHoldsObjects(array)) {
        // Elements that survive the resize keep their old contents, so the code filling them must
        // overwrite every field it cares about, including with empty values.
        array.Resize(count);
        return array;
    }
    serialization::Database& database = *owner.GetDatabase();
    // Without a valid struct the elements are plain object references, which the callers then
    // obtain through GetOrCreateSaveArrayElement. "ActionData2" is only looked up and not declared
    // here, so the action queue can take this path.
    array = definition.IsValid() ? database.CreateArray(definition, count)
                                 : database.CreateArray(FieldType(serialization::TYPE_OBJECT, 0), count);
    // A new array has to be attached to its owner, otherwise the save would have no key that leads
    // to it.
    owner.Set(key, array);
    return array;
}

// "ObjectLock", declared first when the save does not know it yet.
serialization::Struct PersistenceLockStruct(serialization::Database& database)
{
    serialization::Struct lock = database.GetStruct("ObjectLock");
    if (lock.IsValid())
        return lock;
    // Creation can fail too. The invalid struct is then returned as it is, and
    // PersistenceSizedArray falls back to an array of object references.
    lock = database.CreateStruct("ObjectLock");
    if (!lock.IsValid())
        return lock;
    for (const PersistenceLockField& field : kPersistenceLockFields)
        lock.AddField(field.m_Name, FieldType(field.m_Type, 0));
    return lock;
}

// Writes the five keys of a posture or carry lock under `prefix`; empty
// keys for a lock without an object, or one on the town map when `skipMap`.
void PersistenceWriteLock(serialization::Object& save, const char* prefix, const OccupiedLock& lock, bool skipMap)
{
    const std::string p(prefix);
    MapObject* object = lock.m_Object;
    // A missing object is tested first, as the flag test reads through the pointer. The posture
    // lock is written with skipMap set, the carry lock without it, so a carried object with the
    // MacroMap flag is still named.
    if (!object || (skipMap && object->HasObjectFlag(MapObject::MacroMap))) {
        // All five keys are written even for an empty lock, because the save object is reused and
        // would otherwise still name the object of an earlier save. An interest point of -1 is
        // also what Deserialize assumes when the key is absent.
        save.Set((p + "_target").c_str(), Symbol());
        save.Set<int32_t>((p + "_sid").c_str(), 0);
        save.Set((p + "_holder").c_str(), Symbol());
        save.Set<int32_t>((p + "_interest_point").c_str(), -1);
        save.Set((p + "_valid").c_str(), false);
        return;
    }
    save.Set((p + "_target").c_str(), object->GetID());
    // Both the ID and the save identifier are stored: PersistenceFindNamed tries the ID as a
    // person first and turns to the identifier when no such person is found.
    save.Set<int32_t>((p + "_sid").c_str(), object->GetRecord().GetSaveID());
    save.Set((p + "_holder").c_str(), PersistenceHolderID(lock));
    save.Set<int32_t>((p + "_interest_point").c_str(), lock.m_Slot);
    save.Set((p + "_valid").c_str(), lock.m_Valid);
}

// The object a save names: a person in the scene by id, else the object
// with the save identifier (0 names none).
MapObject* PersistenceFindNamed(const ISceneGame* scene, const Symbol& personId, int32_t saveId)
{
    if (!scene)
        return nullptr;
    // A symbol that is set but names no person in the scene is not an error, since furniture locks
    // store their ID here as well; the search then goes on with the save identifier.
    if (int(personId) != 0) {
        if (IZebObject* person = scene->GetZeb(personId)) {
            if (MapObject* object = person->ToZebObject())
                return object;
        }
    }
    return saveId != 0 ? scene->FindObjectBySaveID(saveId, false) : nullptr;
}

// Looks up people only, with no save identifier to fall back on. An empty ID, a missing scene or a
// person who is not in it all give null, which Deserialize stores as having no support controller.
ZebObject* PersistenceFindPerson(const ISceneGame* scene, const Symbol& personId)
{
    if (!scene || int(personId) == 0)
        return nullptr;
    IZebObject* person = scene->GetZeb(personId);
    return person ? person->ToZebObject() : nullptr;
}

// A saved identifier that is 0 or names an object in the scene.
bool PersistenceSaveIdResolves(const ISceneGame* scene, int32_t saveId)
{
    // 0 passes because it means that no object was saved. A nonzero identifier needs a scene to be
    // looked up in, so without one it counts as unresolved.
    return saveId == 0 || (scene && scene->FindObjectBySaveID(saveId, false));
}

// A phase index stored as a number: the integer, boolean, floating-point,
// character and enum forms; text, raw and nested forms are not.
bool PersistenceIsNumberField(const FieldType& type)
{
    // The first test is a range over the enum, so it depends on the declaration order of the
    // primitive types: a type inserted between TYPE_INT8 and TYPE_CHAR would be accepted as a
    // number.
    return (type.m_Type >= serialization::TYPE_INT8 && type.m_Type <= serialization::TYPE_CHAR) ||
           type.m_Type == serialization::TYPE_ENUM || type.m_Type == serialization::TYPE_ENUM_BITS;
}

// A posture target kept as four raw bytes holding a symbol's number.
bool PersistenceRawTargetNamesObject(const serialization::Object& save)
{
    FieldType type;
    // GetTypedData also fills in the stored type, and both it and the length are checked before
    // four bytes are read. A target stored as a symbol therefore gives false here.
    const uint8_t* bytes = save.GetTypedData("posture_obj_target", type);
    if (!bytes || type.m_Type != serialization::TYPE_BYTES || type.m_Parameter != 4)
        return false;
    uint32_t value = 0;
    // The lowest byte comes first, whatever the byte order of the machine. Bytes 2A 01 00 00 give
    // 0x2A + (0x01 << 8) = 42 + 256 = 298, which is then compared with the number of the INVALID
    // symbol.
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[i]) << (8 * i);
    return int32_t(value) != int(Symbol(INVALID));
}

// Without a registered factory no type is known, so DeserializeActionData refuses an entry that
// names an object type when it is read before the factory is registered.
bool PersistenceObjectTypeKnown(const Symbol& type)
{
    const IObjectFactory* factory = GetRegisteredObjectFactory();
    return factory && factory->GetObjectType(type);
}

// The fields the save of the queue writes on every completed action, found
// once per struct or kept by their names' indexes; one set a thread, as
// places follow the database and image they serve.
struct PersistenceWritePlaces {
    // The enumerators index the name list of m_Save below, so both must keep the same order.
    // kLastUpdateTime is 7 and "last_update_time" is the eighth name; inserting into just one of
    // the lists would write values under the wrong keys.
    enum SaveField {
        kActionTime,
        kCurrentPhaseTime,
        kCurrentPhaseLength,
        kShellActionInQueue,
        kShellActionTime,
        kShellActionLength,
        kHasShellAction,
        kLastUpdateTime,
        kActionLength,
    };
    serialization::FieldPlaces m_Save{"action_time",         "current_phase_time", "current_phase_length",
                                      "shell_action_in_queue", "shell_action_time", "shell_action_length",
                                      "has_shell_action",    "last_update_time",   "action_length"};
    // Runs parallel to the names of m_Action, in the same way: kObjID is 4 and "obj_id" is the
    // fifth name.
    enum ActionField { kActionID, kPhaseIndex, kPhaseID, kObjType, kObjID, kArg4, kExtra };
    serialization::FieldPlaces m_Action{"actionID", "phase_index", "phaseID", "obj_type",
                                        "obj_id",   "arg4",        "extra"};
    // Runs parallel to the names of m_Extra, which belong to the nested "extra" object and not to
    // the action element itself. "argTile" is absent because WriteSavedTile writes it by key.
    enum ExtraField { kArg5, kArg6, kArgIndex, kQualityObjectType, kAlreadyBegun, kEvents, kPlatinumMood };
    serialization::FieldPlaces m_Extra{"arg5",         "arg6",   "argIndex",     "qualityObjectType",
                                       "alreadyBegun", "events", "platinum_mood"};
};

// Gives the calling thread its own set, built on first use and kept until the thread ends.
// SerializeActions and SerializeActionData share it within a thread, and no lock is needed between
// threads.
PersistenceWritePlaces& GetPersistenceWritePlaces()
{
    thread_local PersistenceWritePlaces s_Places;
    return s_Places;
}

} // namespace

// ---- Writing ----

void ZebPersistence::Serialize(bool force)
{
    // Writes the complete state. The steps run between setting "valid" to false and back to true,
    // so a new field belongs between those two lines. An unforced call may leave the previous save
    // untouched; a forced one skips both tests below.
    if (!m_Person.GetZebRecord())
        return;
    if (!force) {
        const ZebWorld* world = m_Person.GetZebWorld();
        const Symbol house = world ? world->GetHouseID() : Symbol();
        // Someone recorded at another place than the current house is saved only while doing an
        // action that counts as a background action. Without a world the house is the empty
        // symbol, so a person with a real location falls under the same test.
        if (m_Person.GetZebRecord()->GetMapLocation() != house &&
            !ZebObject::IsValidBackgroundAction(m_Person.GetAction()))
            return;
        if (!m_Person.m_Active)
            return;
    }
    serialization::Object save = m_Person.GetZebRecord()->GetOrCreateZebPersistence();
    if (!save.IsValid())
        return;
    // False first and true last: a write cut short never passes for a save.
    save.Set("valid", false);

    save.Set("conversation_zeb", m_Person.m_ConversationPartner);
    PersistenceWriteLock(save, "posture_obj", m_Person.m_PostureLock, true);
    save.Set("posture", m_Person.m_Posture);
    PersistenceWriteLock(save, "carry_obj", m_Person.m_CarryLock, false);
    // Only the left-side posture bit is kept; the other runtime flags describe the live session
    // and are masked out before the write.
    save.Set<int32_t>("runtime_flags", int32_t(m_Person.GetRuntimeFlags() & ZebObject::kRuntimeFlagPostureLeftSide));
    // Without a model the state is written as 0, which Deserialize treats as nothing to change.
    save.Set<int32_t>("appearance_state", m_Person.GetModel() ? int32_t(m_Person.GetModel()->GetAppearanceState()) : 0);

    serialization::Database& database = *save.GetDatabase();
    // The array is sized for all locks first, since it is not yet known how many will be skipped.
    // The surplus is cut off after the loop.
    serialization::Array locks = PersistenceSizedArray(save, "occupied_objects", PersistenceLockStruct(database),
                                                       int(m_Person.m_OccupiedObjects.size()));
    int written = 0;
    for (const OccupiedLock& lock : m_Person.m_OccupiedObjects) {
        MapObject* object = lock.m_Object;
        // Locks on map objects or on objects without a record are left out: with no save
        // identifier there is nothing Deserialize could find them by.
        if (!object || object->HasObjectFlag(MapObject::MacroMap) || !object->HasValidRecord())
            continue;
        // The index is the count written so far, not the position in the lock list, so skipped
        // locks leave no gaps. With four locks of which the second is skipped, the others land in
        // elements 0, 1 and 2.
        serialization::Object element = GetOrCreateSaveArrayElement(locks, written);
        if (!element.IsValid())
            continue;
        element.Set("obj_type", object->GetType());
        element.Set<float>("obj_x", object->GetPos().getX());
        element.Set<float>("obj_z", object->GetPos().getZ());
        // Deserialize finds the object by this identifier and takes the slot from
        // "interest_point"; type, position and holder are stored but not consulted when the lock
        // is restored.
        element.Set<int32_t>("obj_id", object->GetRecord().GetSaveID());
        element.Set("holder", PersistenceHolderID(lock));
        element.Set<int32_t>("interest_point", lock.m_Slot);
        // ValidateSerialisation demands true here for every element, so one lock written as false
        // makes it reject the whole save.
        element.Set("valid", lock.m_Valid);
        ++written;
    }
    // Cuts the elements beyond the written ones, 4 down to 3 in the example above. Left in place
    // they could still hold locks of an earlier save.
    locks.Resize(written);

    save.Set<int32_t>("need_check_timer", m_Person.m_NeedCheckTimer);
    save.Set<int32_t>("regular_autonomous_action_timer", m_Person.m_RegularAutonomousActionTimer);
    save.Set<int64_t>("phase_loop_timer", m_Person.m_PhaseLoopTimer);
    save.Set<int64_t>("phase_loop_last_time", m_Person.m_PhaseLoopLastTime);
    // The state deadline is stored under the key "feedback_time". SerializeActions does not write
    // it, although DeserializeActions reads it, so only a full save refreshes it.
    save.Set<int64_t>("feedback_time", m_Person.m_StateDeadline);
    m_Person.SerializeActions(save);
    save.Set("running", m_Person.m_Running);
    if (m_Person.m_SupportController)
        save.Set("support_anim_controller", m_Person.m_SupportController->GetID());
    save.Set<int32_t>("commodity_decay_timer", m_Person.m_CommodityDecayTimer);
    save.Set<int32_t>("relationship_decay_timer", m_Person.m_RelationshipDecayTimer);

    ZebBuffs& buffs = m_Person.GetBuffs();
    // Completed events are worked into the buffs before the save is finished. They are forgotten
    // last, so that both buff passes still find them, and they stay pending when the person is
    // inactive or buffs are disabled.
    if (buffs.HasCompletedEvents() && m_Person.m_Active && m_Person.GetZebRecord()->BuffsEnabled()) {
        m_Person.UpdateExistingBuffs(0);
        m_Person.CheckForNewBuffs();
        buffs.ForgetCompletedEvents();
    }

    // The person's placed-object record is its record's "object_record",
    // made when the record has none: without it the tile is not kept and
    // the save never passes for a valid one.
    if (!m_Person.HasValidRecord() && m_Person.GetZebRecord()->GetOrCreateObjectRecordObject().IsValid())
        m_Person.SetRecord(ObjectRecord(m_Person.GetZebRecord()->GetObjectRecordObject()));
    if (m_Person.HasValidRecord()) {
        // The position is kept as a tile in the placed-object record, not in "zeb_persistence".
        // Deserialize turns it back with TileToWorld, and ValidateSerialisation refuses a save
        // whose record lacks the coordinates.
        m_Person.GetRecord().SetPosition(WorldToTile(m_Person.GetPos()));
        m_Person.GetRecord().SetFacingDir(m_Person.GetFacing());
    }
    m_Person.SerializePersistentTimers();
    if (m_Person.m_FashionComponent)
        m_Person.m_FashionComponent->Serialize(save);
    save.Set("valid", true);
}

// Refreshes the queue, the shell action and their times, not just the current action. Locks,
// posture and position stay as the last full save left them, and so does "valid": a save that was
// not valid does not become so through this call.
void ZebPersistence::SerializeCurrentActionOnly()
{
    if (!m_Person.GetZebRecord())
        return;
    serialization::Object save = m_Person.GetZebRecord()->GetOrCreateZebPersistence();
    if (save.IsValid())
        m_Person.SerializeActions(save);
}

void ZebPersistence::SerializeActions(serialization::Object& object)
{
    // Writes the times, then the queue, then the shell action. It is used both inside a full save
    // and alone after an action, so it must not rely on other fields having just been written.
    if (!object.IsValid())
        return;
    using Places = PersistenceWritePlaces;
    serialization::FieldPlaces& save = GetPersistenceWritePlaces().m_Save;
    // Times are stored unsigned and cast back to int32_t by DeserializeActions, so a negative
    // value survives the trip: -1 is stored as 4294967295 and read again as -1.
    save.Set<uint32_t>(object, Places::kActionTime, uint32_t(m_Person.m_CompletedPhaseTime));
    save.Set<uint32_t>(object, Places::kCurrentPhaseTime, uint32_t(m_Person.m_PhaseElapsedTime));
    save.Set<uint32_t>(object, Places::kCurrentPhaseLength, uint32_t(m_Person.m_PhaseLength));

    serialization::Database& database = *object.GetDatabase();
    // The array gets one element per queue entry, so index i of the save matches index i of the
    // live queue. Elements from the previous save are reused and overwritten.
    serialization::Array queue = PersistenceSizedArray(object, "action_queue", database.GetStruct("ActionData2"),
                                                       int(m_Person.m_ActionQueue.size()));
    for (int i = 0; i < int(m_Person.m_ActionQueue.size()); ++i) {
        serialization::Object element = GetOrCreateSaveArrayElement(queue, i);
        if (element.IsValid() && m_Person.m_ActionQueue[size_t(i)])
            SerializeActionData(element, m_Person.m_ActionQueue[size_t(i)]);
    }

    if (m_Person.m_ShellAction) {
        // The comparison is between pointers: the shell action may be the very entry at the head
        // of the queue. Only a flag is stored then, and DeserializeActions lets both point to one
        // entry again instead of making two copies.
        if (!m_Person.m_ActionQueue.empty() && m_Person.m_ActionQueue.front() == m_Person.m_ShellAction) {
            save.Set(object, Places::kShellActionInQueue, true);
        } else {
            // A separate shell action lives in an object of its own, which later saves reuse. It
            // is created and attached only the first time.
            serialization::Object shell = object.GetObject("shell_action");
            if (!shell.IsValid()) {
                shell = database.CreateObject();
                object.Set("shell_action", shell);
            }
            SerializeActionData(shell, m_Person.m_ShellAction);
            save.Set(object, Places::kShellActionInQueue, false);
        }
        save.Set<uint32_t>(object, Places::kShellActionTime, uint32_t(m_Person.m_ShellElapsedTime));
        save.Set<uint32_t>(object, Places::kShellActionLength, uint32_t(m_Person.m_ShellActionLength));
    }
    // Written in both cases, because a "shell_action" object from an earlier save may still be
    // there. With this flag false the reader ignores that object and the shell times.
    save.Set(object, Places::kHasShellAction, bool(m_Person.m_ShellAction));
    save.Set<int64_t>(object, Places::kLastUpdateTime, m_Person.m_LastUpdateTime);
    save.Set<uint32_t>(object, Places::kActionLength, uint32_t(m_Person.m_ActionLength));
}

void ZebPersistence::SerializeActionData(serialization::Object& object, const std::shared_ptr<ActionData>& entry)
{
    // Fills one element, either a queue entry or the separate shell action. The element may hold
    // an older action, which is why the fields are set even when there is nothing to store in
    // them.
    if (!object.IsValid() || !entry)
        return;
    using Places = PersistenceWritePlaces;
    PersistenceWritePlaces& places = GetPersistenceWritePlaces();
    serialization::FieldPlaces& action = places.m_Action;
    action.Set(object, Places::kActionID, entry->GetActionID());
    action.Set<int32_t>(object, Places::kPhaseIndex, entry->m_PhaseIndex);
    action.Set(object, Places::kPhaseID, entry->m_CurrentPhase.GetID());
    // The target is cleared before it is set, otherwise an action without one would inherit the
    // target of whatever was last saved in this element.
    action.Set(object, Places::kObjType, Symbol());
    action.Set<int32_t>(object, Places::kObjID, 0);
    if (MapObject* target = entry->m_Arg1.get(); target && !target->HasObjectFlag(MapObject::MacroMap)) {
        // The type is stored even when the target has no record. The identifier then stays 0, and
        // the reader picks some object of that type instead of the exact one.
        action.Set(object, Places::kObjType, target->GetType());
        if (target->HasValidRecord())
            action.Set<int32_t>(object, Places::kObjID, target->GetRecord().GetSaveID());
    }
    action.Set(object, Places::kArg4, entry->m_Arg4);

    // The nested object is reused when it exists, so it is created at most once for an element.
    serialization::Object extra = action.GetObject(object, Places::kExtra);
    if (!extra.IsValid()) {
        extra = object.GetDatabase()->CreateObject();
        action.Set(object, Places::kExtra, extra);
    }
    serialization::FieldPlaces& extras = places.m_Extra;
    extras.Set(extra, Places::kArg5, entry->m_Arg5);
    extras.Set<int32_t>(extra, Places::kArg6, entry->m_Arg6);
    WriteSavedTile(extra, "argTile", entry->m_ArgTile);
    extras.Set<int32_t>(extra, Places::kArgIndex, entry->m_ArgIndex);
    extras.Set(extra, Places::kQualityObjectType, entry->m_QualityObjectType);
    extras.Set(extra, Places::kAlreadyBegun, entry->m_AlreadyBegun);
    // The saved action's struct has no place for these two: "extra" keeps
    // what was added after it.
    serialization::Array events = extras.GetArray(extra, Places::kEvents);
    // An array of another element type cannot take the symbols, so it is replaced by an empty
    // symbol array and attached before use.
    if (!events.IsValid() || events.GetElementType().m_Type != serialization::TYPE_SYMBOL) {
        events = object.GetDatabase()->CreateArray(FieldType(serialization::TYPE_SYMBOL, 0), 0);
        extras.Set(extra, Places::kEvents, events);
    }
    // Resizing to the exact count also drops events left over from a longer list: after an action
    // with three events, one with a single event leaves only element 0.
    events.Resize(int(entry->m_Events.size()));
    for (int i = 0; i < int(entry->m_Events.size()); ++i)
        events.Set(i, entry->m_Events[size_t(i)]);
    extras.Set(extra, Places::kPlatinumMood, entry->m_PlatinumMood);
}

// ---- Reading ----

void ZebPersistence::Deserialize()
{
    // Restores the live state in a fixed order: locks and posture first, then the queue and
    // timers, and the position last, as it depends on the posture lock and on whether there is a
    // current action.
    if (!m_Person.GetZebRecord())
        return;
    ISceneGame* const scene = m_Person.GetScene();
    const serialization::Object save = m_Person.GetZebRecord()->GetZebPersistence();
    // The check comes before the first change, so a refused save leaves the person as it was. It
    // also guarantees that "valid" is set and the queue exists, so the DeserializeActions call
    // below does not take its reset path.
    if (!m_Person.ValidateSerialisation(save))
        return;
    // Validation accepts coordinates found in the person's own saved record even when the live
    // object has none attached. The record is attached here because the position and facing are
    // read through it further down.
    if (!m_Person.HasValidRecord() && m_Person.GetZebRecord()->GetOrCreateObjectRecordObject().IsValid())
        m_Person.SetRecord(ObjectRecord(m_Person.GetZebRecord()->GetObjectRecordObject()));
    m_Person.DeserializePersistentTimers();
    if (m_Person.m_FashionComponent)
        m_Person.m_FashionComponent->Deserialize(save);

    m_Person.m_ConversationPartner = save.Get<Symbol>("conversation_zeb", Symbol());

    IPlacedObjectScene* placed = m_Person.GetPlacedObjectScene();
    const bool infant
 = m_Person.IsType(Symbol(OBJECT_INFANT));
    {
        const int32_t slot = save.Get<int32_t>("posture_obj_interest_point", -1);
        const int32_t saveId = save.Get<int32_t>("posture_obj_sid", 0);
        // Occupying the object and filling the posture lock are two separate steps. An object that
        // cannot be found is skipped, and the lock is then not taken.
        if (MapObject* object = PersistenceFindNamed(scene, save.Get<Symbol>("posture_obj_target", Symbol()),
                                                     saveId)) {
            m_Person.SetOccupied(object, slot, false);
            m_Person.OccupySpecialObject(m_Person.m_PostureLock, object, false);
        }
        // An infant whose save gives no identifier for its posture object is given the nearest cot
        // instead. The lock is filled only if the cot could be occupied.
        if (saveId == 0 && infant && placed) {
            MapObject* cot = placed->FindObjectByTypeNearest(Symbol(OBJECT_ABSTRACT_COT), m_Person.GetPos(), true);
            if (cot && m_Person.SetOccupied(cot, slot, false))
                m_Person.OccupySpecialObject(m_Person.m_PostureLock, cot, false);
        }
    }

    m_Person.m_Posture = save.Get<Symbol>("posture", Symbol(POSTURE_STANDING));
    // The save holds a single posture, so the current and the target one start out equal.
    m_Person.m_TargetPosture = m_Person.m_Posture;
    // Standing needs no object, so a lock taken just above is handed back: first released on the
    // object, then reset here. Doing it in the other order would lose the pointer needed for the
    // release. Infants keep theirs, as they belong in a cot even with this posture.
    if (m_Person.m_Posture == Symbol(POSTURE_STANDING) && m_Person.m_PostureLock.m_Valid && !infant) {
        if (m_Person.m_PostureLock.m_Object)
            m_Person.m_PostureLock.m_Object->OccupiedRelease(m_Person.m_PostureLock);
        m_Person.m_PostureLock.Reset();
    }

    // Only the mirrored-posture bit comes back from a save, whatever a
    // damaged one holds; the standing mark keeps its live value.
    m_Person.SetRuntimeFlag(~ZebObject::kRuntimeFlagPathfindOccupied, false);
    m_Person.SetRuntimeFlag(uint32_t(save.Get<int32_t>("runtime_flags", 0)) & ZebObject::kRuntimeFlagPostureLeftSide,
                            true);

    // Only 2 and 3 change the look. All other values, including the 0 written for a person without
    // a model, leave the appearance as it is.
    switch (save.Get<int32_t>("appearance_state", 0)) {
    case 2:
        m_Person.PutOnWorkClothes();
        break;
    case 3:
        m_Person.MakeModelNaked();
        break;
    default:
        break;
    }

    {
        const int32_t slot = save.Get<int32_t>("carry_obj_interest_point", -1);
        if (MapObject* object = PersistenceFindNamed(scene, save.Get<Symbol>("carry_obj_target", Symbol()),
                                                     save.Get<int32_t>("carry_obj_sid", 0))) {
            // As with the posture, the object is occupied at its saved slot before it becomes the
            // carried one.
            m_Person.SetOccupied(object, slot, false);
            m_Person.OccupyCarryObject(object);
        }
    }

    const serialization::Array locks = save.GetArray("occupied_objects");
    for (int i = 0; i < locks.Size(); ++i) {
        const serialization::Object element = locks.GetObject(i);
        const int32_t saveId = element.Get<int32_t>("obj_id", 0);
        // An element without an identifier, or whose object is not in the scene, is passed over
        // and the remaining locks are still taken.
        MapObject* object = saveId != 0 && scene ? scene->FindObjectBySaveID(saveId, false) : nullptr;
        if (object)
            m_Person.SetOccupied(object, element.Get<int32_t>("interest_point", -1), false);
    }

    // With false for `inactive` the targets of the actions are looked up in the scene. The queue
    // has to be read before the position is settled, because that step asks for the current
    // action.
    m_Person.DeserializeActions(save, false);

    m_Person.m_NeedCheckTimer = save.Get<int32_t>("need_check_timer", 0);
    m_Person.m_RegularAutonomousActionTimer = save.Get<int32_t>("regular_autonomous_action_timer", 0);
    m_Person.m_PhaseLoopTimer = save.Get<int64_t>("phase_loop_timer", 0);
    m_Person.m_PhaseLoopLastTime = save.Get<int64_t>("phase_loop_last_time", 0);
    // -1 is also the value DeserializeActions sets when it drops a queue.
    m_Person.m_StateDeadline = save.Get<int64_t>("feedback_time", -1);
    m_Person.m_Running = save.Get<bool>("running", false);
    m_Person.m_CommodityDecayTimer = save.Get<int32_t>("commodity_decay_timer", 0);
    m_Person.m_RelationshipDecayTimer = save.Get<int32_t>("relationship_decay_timer", 0);
    m_Person.m_SupportController = PersistenceFindPerson(scene, save.Get<Symbol>("support_anim_controller", Symbol()));

    ZebObject::Point3 position = TileToWorld(m_Person.GetRecord().GetPosition());
    int facing = m_Person.GetRecord().GetFacingEnum();

    // An infant is placed by its cot rather than by its saved tile. If no usable cot turns up, the
    // saved position and facing stand.
    if (infant) {
        MapObject* cot = nullptr;
        if (placed) {
            MapObject* nearest = placed->FindObjectByTypeNearest(Symbol(OBJECT_ABSTRACT_COT), position, false);
            // Being the first occupant counts as well as having room, because the infant may
            // already have taken this very cot when its posture lock was restored.
            if (nearest && (nearest->GetFirstOccupant() == &m_Person || nearest->CanOccupy()))
                cot = nearest;
            // The nearest cot may be taken by somebody else, so all cots are then gone through and
            // the first usable one is chosen, without regard to distance.
            if (!cot) {
                std::vector<MapObject*> cots;
                placed->FindObjectsByType(Symbol(OBJECT_ABSTRACT_COT), cots);
                for (MapObject* candidate : cots) {
                    if (candidate && (candidate->CanOccupy() || candidate->GetFirstOccupant() == &m_Person)) {
                        cot = candidate;
                        break;
                    }
                }
            }
        }
        if (cot) {
            position = cot->GetBenchtopPosition(0);
            facing = cot->GetFacing();
        }
    } else {
        const ActionData* current = m_Person.GetCurrentActionData();
        // Only an idle person is moved off a taken tile. With an action to resume, the saved
        // position is kept.
        if (!current || !current->m_Action) {
            m_Person.ApplyPathfindOccupiedFootprint(false);
            const ZebWorld* world = m_Person.GetZebWorld();
            // Any one of the masked bits marks the tile as taken: 0x1000 & 0x7080 is 0x1000, so a
            // free spot is sought, while 0x0100 & 0x7080 is 0 and the person stays. Someone held
            // by a posture lock is meant to share the object's tile and is not tested.
            if (world && !m_Person.m_PostureLock.m_Valid &&
                (world->GetAttribute(WorldToTile(position)) & kPersistenceTakenTileBits) != 0) {
                ZebObject::Point3 free = position;
                // The result goes into a separate variable and is used only on success, so a
                // failed search leaves the saved position.
                if (world->FindWalkableLocationNearby(position, 1, 3, 0, kPersistenceTakenTileBits, free))
                    position = free;
            }
            // In these three postures the person gets no footprint of its own on the tile; in the
            // others it is applied again after having been lifted above.
            const bool lying = m_Person.m_Posture == Symbol(POSTURE_BATH) ||
                               m_Person.m_Posture == Symbol(POSTURE_LYING_BED) ||
                               m_Person.m_Posture == Symbol(POSTURE_SHOWER);
            m_Person.ApplyPathfindOccupiedFootprint(!lying);
        }
    }
    m_Person.SetPos(position);
    m_Person.SetFacingDir(facing);
}

bool ZebPersistence::DeserializeActions(const serialization::Object& object, bool inactive)
{
    // Gives false when the save is not marked valid or has no queue, and true once the queue was
    // found, even if reading stopped before its end. `inactive` marks a person outside the scene,
    // whose action targets are not looked up.
    if (!object.Get<bool>("valid", false)) {
        m_Person.m_ActionQueue.clear();
        m_Person.m_ActionLength = 0;
        m_Person.m_CompletedPhaseTime = 0;
        m_Person.m_PhaseElapsedTime = 0;
        m_Person.m_StateDeadline = -1;
        const int64_t now = Time::Get().NowUTC_unsafe() * 1000;
        // The time since the last update is still charged to the motives although the actions are
        // dropped. With a last update at 5000 and now at 12000, UpdateMotives gets 7000; a gap too
        // large for 32 bits is capped. If the clock reads earlier than the last update, no time is
        // charged.
        if (now > m_Person.m_LastUpdateTime)
            m_Person.UpdateMotives(SaturateToInt32(now - m_Person.m_LastUpdateTime));
        m_Person.m_LastUpdateTime = now;
        if (m_Person.GetZebRecord()) {
            // With the queue dropped there is no action left to bring the person back from one of
            // these places, so the recorded location becomes home. Other locations are kept.
            static const Symbol kNonHouse[] = {Symbol(LIMBO), Symbol(TOWN), Symbol("TOWN_DRIVING"), Symbol("WORK"),
                                               Symbol("WORLDRECORDVENUE")};
            const Symbol location = m_Person.GetZebRecord()->GetMapLocation();
            if (std::find(std::begin(kNonHouse), std::end(kNonHouse), location) != std::end(kNonHouse))
                m_Person.GetZebRecord()->SetMapLocation(m_Person.GetZebRecord()->GetHome());
        }
        return false;
    }

    m_Person.m_CompletedPhaseTime = int32_t(object.Get<uint32_t>("action_time", 0));
    m_Person.m_ActionLength = int32_t(object.Get<uint32_t>("action_length", 0));
    m_Person.m_PhaseElapsedTime = int32_t(object.Get<uint32_t>("current_phase_time", 0));
    m_Person.m_PhaseLength = int32_t(object.Get<uint32_t>("current_phase_length", 0));
    // A save without the time stamp counts as updated just now, so no elapsed time is made up for
    // it.
    m_Person.m_LastUpdateTime = object.Get<int64_t>("last_update_time", Time::Get().NowUTC_unsafe() * 1000);
    m_Person.m_StateDeadline = object.Get<int64_t>("feedback_time", -1);

    const serialization::Array queue = object.GetArray("action_queue");
    if (!queue.IsValid()) {
        // A person outside the scene keeps the queue it has.
        if (!inactive)
            m_Person.m_ActionQueue.clear();
        return false;
    }
    m_Person.m_ActionQueue.clear();
    const bool hasShell = object.Get<bool>("has_shell_action", false);
    const bool shellInQueue = object.Get<bool>("shell_action_in_queue", false);

    // Read before the queue, as an entry of its own. It is passed as a non-queue entry, so for an
    // inactive person it must be a valid background action.
    if (hasShell && !shellInQueue) {
        auto shell = std::make_shared<ActionData>();
        if (!DeserializeActionData(&m_Person, object.GetObject("shell_action"), shell, false, inactive))
            return true;
        m_Person.m_ShellAction = shell;
    }
    if (hasShell) {
        m_Person.m_ShellElapsedTime = int32_t(object.Get<uint32_t>("shell_action_time", 0));
        m_Person.m_ShellActionLength = int32_t(object.Get<uint32_t>("shell_action_length", 0));
    }

    const int count = queue.Size();
    if (count > kMaxSavedQueueEntries) {
        log::error.GetStream() << "Saved queue of " << m_Person.GetID().c_str() << " holds " << count << " entries; "
                               << kMaxSavedQueueEntries << " restored\n";
    }
    // A damaged save could claim a huge count, so no more than the limit is read and the excess is
    // only logged.
    for (int i = 0; i < std::min(count, kMaxSavedQueueEntries); ++i) {
        auto entry = std::make_shared<ActionData>();
        // The shell action and the queue head become the same object, as they were when saved.
        // What is read into the entry below is therefore seen through both pointers.
        if (i == 0 && hasShell && shellInQueue)
            m_Person.m_ShellAction = entry;
        // A refused entry ends the loop: if the third of five entries names an unknown object
        // type, the first two are kept and the last two are not read.
        if (!DeserializeActionData(&m_Person, queue.GetObject(i), entry, true, inactive))
            break;
        // An action that no longer exists is not a refusal. Its entry comes back without an action
        // and is left out, while the entries after it are still read.
        if (entry->m_Action)
            m_Person.m_ActionQueue.push_back(entry);
    }
    return true;
}

bool ZebPersistence::DeserializeActionData(const ZebObject* person, const serialization::Object& object,
                                      const std::shared_ptr<ActionData>& entry, bool queueEntry, bool inactive)
{
    // False means the entry is refused, true that reading may go on. True does not promise a
    // usable action, so the caller has to check m_Action.
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Symbol actionId = object.Get<Symbol>("actionID", Symbol());
    const Action* action = actions && int(actionId) != 0 ? actions->GetAction(actionId) : nullptr;
    // The background test covers only the shell action of an inactive person; queued entries are
    // let through whatever their action.
    if (!queueEntry && inactive && !ZebObject::IsValidBackgroundAction(action))
        return false;
    entry->m_Action = action;
    if (!action)
        return true;
    entry->m_PhaseIndex = object.Get<int32_t>("phase_index", -1);
    entry->m_CurrentPhase = Phase(object.Get<Symbol>("phaseID", Symbol()));

    const Symbol objectType = object.Get<Symbol>("obj_type", Symbol());
    // An empty type simply means no target. A type that is set must be known to the object
    // factory, otherwise the entry is refused, with the action and phase already filled in.
    if (int(objectType) != 0 && !PersistenceObjectTypeKnown(objectType))
        return false;
    if (!inactive) {
        const int32_t saveId = object.Get<int32_t>("obj_id", 0);
        const ISceneGame* scene = person ? person->GetScene() : nullptr;
        if (saveId != 0 && scene)
            entry->m_Arg1 = scene->FindObjectBySaveID(saveId, false);
        // Used when the identifier was 0 or its object is gone from the scene: another object of
        // the same type stands in, so the action can still have a target.
        if (!entry->m_Arg1 && int(objectType) != 0) {
            if (IPlacedObjectScene* placed = person ? person->GetPlacedObjectScene() : nullptr)
                entry->m_Arg1 = placed->FindRandomObjectByType(objectType);
        }
    }
    entry->m_Arg4 = object.Get<Symbol>("arg4", Symbol());

    // "extra" is optional. Without it the entry keeps the values it was constructed with.
    const serialization::Object extra = object.GetObject("extra");
    if (extra.IsValid()) {
        Tile tile = Tile::NotSet;
        ReadSavedTile(extra, "argTile", tile);
        entry->m_ArgTile = tile;
        entry->m_ArgIndex = extra.Get<int32_t>("argIndex", 0);
        entry->m_Arg5 = extra.Get<Symbol>("arg5", Symbol());
        entry->m_Arg6 = extra.Get<int32_t>("arg6", 0);
        entry->m_QualityObjectType = extra.Get<Symbol>("qualityObjectType", Symbol());
        entry->m_AlreadyBegun = extra.Get<bool>("alreadyBegun", false);

        const serialization::Array events = extra.GetArray("events");
        const int count = events.Size();
        if (count > kMaxSavedEvents) {
            log::error.GetStream() << "Saved action " << actionId.c_str() << " holds " << count << " events; "
                                   << kMaxSavedEvents << " restored\n";
        }
        // Events are appended, not replaced, so the entry should come in empty; DeserializeActions
        // passes a newly made one each time.
        for (int i = 0; i < std::min(count, kMaxSavedEvents); ++i)
            entry->m_Events.push_back(events.Get<Symbol>(i, Symbol()));
        entry->m_PlatinumMood = extra.Get<bool>("platinum_mood", false);
    }
    return true;
}

// ---- Validity ----

bool ZebPersistence::ValidateSerialisation(const serialization::Object& object) const
{
    // Only reads, and is strict: a single bad queue entry or lock rejects the whole save, whereas
    // DeserializeActions would drop just part of the queue.
    if (!object.Get<bool>("valid", false))
        return false;
    if (!object.HasField("posture"))
        return false;
    const Symbol posture = object.Get<Symbol>("posture", Symbol());
    if (posture == Symbol(INVALID))
        return false;
    // For these postures the object must be found in the scene by its identifier, or the save must
    // carry a raw four-byte target that is not INVALID. A seated person without either is refused.
    if (PersistencePostureNeedsObject(posture)) {
        const int32_t saveId = object.Get<int32_t>("posture_obj_sid", 0);
        ISceneGame* scene = m_Person.GetScene();
        const bool inScene = saveId != 0 && scene && scene->FindObjectBySaveID(saveId, false);
        if (!inScene && !PersistenceRawTargetNamesObject(object))
            return false;
    }

    const serialization::Array queue = object.GetArray("action_queue");
    if (!queue.IsValid())
        return false;
    const ActionFactory* actions = ActionFactory::GetInstance();
    const Symbol invalid(INVALID);
    for (int i = 0; i < queue.Size(); ++i) {
        const serialization::Object element = queue.GetObject(i);
        // A missing field reads as INVALID here, so absent and explicitly invalid IDs are refused
        // by the same test.
        const Symbol actionId = element.Get<Symbol>("actionID", invalid);
        if (actionId == invalid || element.Get<Symbol>("phaseID", invalid) == invalid)
            return false;
        // An action saved without a target has 0 and passes. One whose target has since left the
        // scene fails, so the random replacement in DeserializeActionData is not reached through
        // Deserialize for a nonzero identifier.
        if (!PersistenceSaveIdResolves(m_Person.GetScene(), element.Get<int32_t>("obj_id", 0)))
            return false;
        if (!actions || int(actionId) == 0 || !actions->GetAction(actionId))
            return false;
        // An absent phase index is accepted, as the reader then uses -1. One that is present must
        // be of a number type.
        const FieldType indexType = element.GetFieldType("phase_index");
        if (indexType.m_Type != serialization::TYPE_NONE && !PersistenceIsNumberField(indexType))
            return false;
    }

    const serialization::Array locks = object.GetArray("occupied_objects");
    if (!locks.IsValid())
        return false;
    for (int i = 0; i < locks.Size(); ++i) {
        const serialization::Object element = locks.GetObject(i);
        // An empty lock array passes, but each element in it must resolve and be marked valid; a
        // missing "valid" counts as false.
        if (!PersistenceSaveIdResolves(m_Person.GetScene(), element.Get<int32_t>("obj_id", 0)) ||
            !element.Get<bool>("valid", false))
            return false;
    }

    // Prefers the record attached to the live object, then the one in the person's saved record.
    // With neither, the empty object yields no coordinates and the test below fails.
    const serialization::Object place =
        m_Person.HasValidRecord() ? m_Person.GetRecord().GetRecordObject()
                                  : (m_Person.GetZebRecord() ? m_Person.GetZebRecord()->GetObjectRecordObject()
                                                             : serialization::Object());
    // Stands for a missing coordinate. With x stored as 12 and no y, the second Get returns
    // 0x7FFFFFFF and the save is refused. 0 and negative tiles are accepted.
    constexpr int32_t kNoCoordinate = 0x7FFFFFFF;
    return place.Get<int32_t>("x", kNoCoordinate) != kNoCoordinate &&
           place.Get<int32_t>("y", kNoCoordinate) != kNoCoordinate;
}

// The stored mark and the location are compared before the full validation, which walks the queue
// and the locks and looks up objects in the scene.
bool ZebPersistence::IsPersistenceValid(const Symbol& place) const
{
    if (!m_Person.GetZebRecord())
        return false;
    const serialization::Object save = m_Person.GetZebRecord()->GetZebPersistence();
    return save.Get<bool>("valid", false) && m_Person.GetZebRecord()->GetMapLocation() == place &&
           m_Person.ValidateSerialisation(save);
}

// Reads only the stored mark, so it can be true for a save that ValidateSerialisation refuses, for
// instance when an object it names is no longer in the scene.
bool ZebPersistence::IsPersistenceMarkedValid() const
{
    return m_Person.GetZebRecord() && m_Person.GetZebRecord()->GetZebPersistence().Get<bool>("valid", false);
}

// ---- The person's saved-state operations ----

void ZebObject::Serialize(bool force) { m_Persistence->Serialize(force); }

// These forwarders are also used from inside: ZebPersistence calls SerializeActions,
// DeserializeActions and ValidateSerialisation through m_Person, and the call comes back here to
// the person's own m_Persistence, which must therefore be set before any of them is used.
void ZebObject::SerializeCurrentActionOnly() { m_Persistence->SerializeCurrentActionOnly(); }

void ZebObject::SerializeActions(serialization::Object& object) { m_Persistence->SerializeActions(object); }

void ZebObject::Deserialize() { m_Persistence->Deserialize(); }

bool ZebObject::DeserializeActions(const serialization::Object& object, bool inactive)
{
    return m_Persistence->DeserializeActions(object, inactive);
}

bool ZebObject::ValidateSerialisation(const serialization::Object& object) const
{
    return m_Persistence->ValidateSerialisation(object);
}

bool ZebObject::IsPersistenceValid(const Symbol& place) const { return m_Persistence->IsPersistenceValid(place); }

bool ZebObject::IsPersistenceMarkedValid() const { return m_Persistence->IsPersistenceMarkedValid(); }

} // namespace qf::app
