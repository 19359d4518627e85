// Running buffs of one Zeb in its saved array.
#include "savegame/BuffKeeper.h"

#include "qf/math/Saturate.h"
#include "savegame/Buff.h"
#include "savegame/BuffFactory.h"
#include "savegame/SaveArrayElement.h"
#include "game/Random.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/SymbolConstants.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qf::app {
namespace {

// The ids a person holds are far fewer; a cache this full starts again.
constexpr size_t kBuffKeeperMaxSlotSymbols = 64;

// Finds a field by plain arithmetic: with a stride of 8, the field at offset 4 of element 2 starts
// at byte 2 * 8 + 4 = 20. The index must be within the count the elements came with, as nothing is
// checked here.
const uint8_t* BuffKeeperSlotField(const uint8_t* elements, int stride, int index, int offset)
{
    return elements + size_t(index) * size_t(stride) + size_t(offset);
}

} // namespace

BuffKeeper::BuffKeeper(const serialization::Array& buffs, const Symbol& zebId) : m_Buffs(buffs), m_ZebID(zebId)
{
    // HasBuff searches read-only storage, so building a keeper for a Zeb that is not starving does
    // not count as a write of the save. ResetTime asks for writable storage before it searches.
    if (HasBuff(SYMBOL_BUFF_STARVING))
        ResetTime(SYMBOL_BUFF_STARVING);
}

// Prepares direct access to the array's memory. False means the elements do not have the expected
// shape, and the caller must then read them by field name. The pointer in slots is fetched for
// each operation and must not be kept across adding or removing a buff.
bool BuffKeeper::GetSlots(Slots& slots, bool forWrite) const
{
    const serialization::FieldType element = m_Buffs.GetElementType();
    const serialization::Database* database = m_Buffs.GetDatabase();
    if (!database || element.m_Type != serialization::TYPE_STRUCT)
        return false;
    // String indexes and the symbols cached for them belong to one image of the database. With a
    // new serial the same index may name another string, so everything derived from the old image
    // is dropped together.
    if (m_LookupSerial != database->GetImageSerial()) {
        m_LookupSerial = database->GetImageSerial();
        m_IdName = database->GetCDataIfExists("buffid");
        m_TimeName = database->GetCDataIfExists("time");
        m_SlotSymbols.clear();
        m_SlotLayout = SlotLayout();
    }
    const serialization::binary::StructDefinition* declared = database->GetStructDefinition(element.m_Parameter);
    const int idName = m_IdName;
    const int timeName = m_TimeName;
    // A negative index means the database holds no string of that name, so no field can be matched
    // by it.
    if (!declared || idName < 0 || timeName < 0)
        return false;
    const int stride = m_Buffs.GetStride();
    // The offsets are worked out again only when the struct, its field range or the size of the
    // field table differs from what they were found with; otherwise the search through the fields
    // is skipped.
    if (m_SlotLayout.m_Struct != element.m_Parameter || m_SlotLayout.m_FirstField != declared->m_FirstField ||
        m_SlotLayout.m_FieldCount != declared->m_FieldCount ||
        m_SlotLayout.m_FieldTable != database->GetFieldDefinitionCount()) {
        // Cleared first, so that a return of false further down does not leave the offsets of the
        // former struct in place.
        m_SlotLayout = SlotLayout();
        // The first field of each name, as a read by name finds it.
        const serialization::binary::FieldDefinition* id = nullptr;
        const serialization::binary::FieldDefinition* time = nullptr;
        for (uint32_t i = 0; i < declared->m_FieldCount && !(id && time); ++i) {
            const serialization::binary::FieldDefinition* field =
                database->GetFieldDefinition(int(declared->m_FirstField + i));
            if (!field)
                return false;
            if (!id && field->m_Name == idName)
                id = field;
            else if (!time && field->m_Name == timeName)
                time = field;
        }
        if (!id || !time)
            return false;
        const serialization::FieldType idType(serialization::PrimitiveType(id->m_Type), id->m_Parameter);
        // Direct access copies a 16-bit string index and a 32-bit time, so the stored types must
        // match and both fields must end within the element. With a stride of 8, a time at offset
        // 4 ends at 8 and fits; at offset 6 it would end at 10 and is refused.
        if (!idType.IsString() || time->m_Type != serialization::TYPE_INT32 ||
            int(id->m_Offset) + int(sizeof(uint16_t)) > stride || int(time->m_Offset) + int(sizeof(int32_t)) > stride)
            return false;
        m_SlotLayout = SlotLayout{element.m_Parameter, declared->m_FirstField, declared->m_FieldCount,
                                  database->GetFieldDefinitionCount(), int(id->m_Offset), int(time->m_Offset)};
    }
    // Storage handed out for writing counts as a write of the save, so
    // readers ask for it read-only.
    serialization::Array array = m_Buffs;
    // This method is const, so it works through a copy of the array handle. A pointer obtained
    // with forWrite false has only had its const cast away to fit the struct, and must be used for
    // reading alone.
    slots.m_Elements = forWrite ? array.GetElementsForWrite(slots.m_Count)
                                : const_cast<uint8_t*>(array.GetElements(slots.m_Count));
    slots.m_Stride = stride;
    slots.m_IdOffset = m_SlotLayout.m_IdOffset;
    slots.m_TimeOffset = m_SlotLayout.m_TimeOffset;
    return true;
}

// Reads the slot's string index and turns it into a symbol, through a small cache so that repeated
// searches need not build a symbol from text each time.
Symbol BuffKeeper::GetSlotId(const Slots& slots, int index) const
{
    // Copied with memcpy because a field in packed storage need not be aligned for its type.
    uint16_t string = 0;
    std::memcpy(&string, BuffKeeperSlotField(slots.m_Elements, slots.m_Stride, index, slots.m_IdOffset),
                sizeof(string));
    // GetSlots has emptied the cache when the image changed.
    for (const std::pair<int, Symbol>& cached : m_SlotSymbols)
        if (cached.first == int(string))
            return cached.second;
    const char* text = m_Buffs.GetDatabase()->GetCData(int(string));
    // An index without text gives the empty symbol and is not cached.
    if (!text)
        return Symbol();
    // The whole cache is emptied at 64 entries, so the next id becomes its only one. Symbols
    // returned earlier are copies and stay valid.
    if (m_SlotSymbols.size() >= kBuffKeeperMaxSlotSymbols)
        m_SlotSymbols.clear();
    m_SlotSymbols.emplace_back(int(string), Symbol(text));
    return m_SlotSymbols.back().second;
}

// Returns the first slot with the id, or -1. If an id is stored twice, the later slot is not
// reached until the first is removed.
int BuffKeeper::FindSlot(const Slots& slots, const Symbol& id) const
{
    // An id that names no string reads as the empty symbol.
    for (int index = 0; index < slots.m_Count; ++index)
        if (GetSlotId(slots, index) == id)
            return index;
    return -1;
}

int32_t BuffKeeper::GetSlotTime(const Slots& slots, int index)
{
    int32_t time = 0;
    std::memcpy(&time, BuffKeeperSlotField(slots.m_Elements, slots.m_Stride, index, slots.m_TimeOffset), sizeof(time));
    return time;
}

// The slots must come from GetSlots with forWrite true, so that the change is counted as a write
// of the save.
void BuffKeeper::SetSlotTime(const Slots& slots, int index, int32_t time)
{
    std::memcpy(slots.m_Elements + size_t(index) * size_t(slots.m_Stride) + size_t(slots.m_TimeOffset), &time,
                sizeof(time));
}

// Tries the direct search first and reads the elements by name only when GetSlots refuses their
// layout. Both ways give the first matching index, or -1.
int BuffKeeper::FindBuff(const Symbol& id) const
{
    Slots slots;
    if (GetSlots(slots, false))
        return FindSlot(slots, id);
    const int count = m_Buffs.Size();
    const serialization::Database* database = m_Buffs.GetDatabase();
    if (count <= 0 || !database)
        return -1;
    // The key's name is found once per search, not once per element; the
    // elements are still read from the array itself, so a change made to it
    // by another path is seen.
    const int name = database->GetCDataIfExists("buffid");
    for (int index = 0; index < count; ++index) {
        // Declared inside the loop so that an element whose id cannot be read does not keep the id
        // of the one before it.
        Symbol stored;
        m_Buffs.GetObject(index).ReadByNameIndex(name, &stored);
        if (stored == id)
            return index;
    }
    return -1;
}

bool BuffKeeper::HasBuff(const Symbol& id) const
{
    return FindBuff(id) != -1;
}

// Gives -1 when the buff is not running, which keeps that apart from 0, the time of a buff that
// has just started.
int32_t BuffKeeper::GetTime(const Symbol& id) const
{
    Slots slots;
    if (GetSlots(slots, false)) {
        const int index = FindSlot(slots, id);
        return index == -1 ? -1 : GetSlotTime(slots, index);
    }
    const int index = FindBuff(id);
    return index == -1 ? -1 : m_Buffs.GetObject(index).Get<int32_t>("time", 0);
}

// Adds to the elapsed time and returns the new value, or -1 when the buff is not running.
int32_t BuffKeeper::UpdateTimeBy(const Symbol& id, int32_t milliseconds)
{
    Slots slots;
    if (GetSlots(slots, true)) {
        const int index = FindSlot(slots, id);
        if (index == -1)
            return -1;
        // Summed in 64 bits and then limited: 2147483000 + 1000 is 2147484000, which is stored as
        // 2147483647.
        const int32_t time = SaturateToInt32(int64_t(GetSlotTime(slots, index)) + milliseconds);
        SetSlotTime(slots, index, time);
        return time;
    }
    const int index = FindBuff(id);
    if (index == -1)
        return -1;
    serialization::Object element = m_Buffs.GetObject(index);
    // A long-running buff (or a damaged save) must not wrap into a negative time.
    const int64_t sum = int64_t(element.Get<int32_t>("time", 0)) + milliseconds;
    element.Set<int32_t>("time", SaturateToInt32(sum));
    // Read back from the element, so the caller gets the value as stored.
    return element.Get<int32_t>("time", 0);
}

void BuffKeeper::ResetTime(const Symbol& id)
{
    Slots slots;
    if (GetSlots(slots, true)) {
        const int index = FindSlot(slots, id);
        if (index != -1)
            SetSlotTime(slots, index, 0);
        // The direct search has seen every slot, so an id it did not find needs no second search
        // by name.
        return;
    }
    const int index = FindBuff(id);
    if (index != -1)
        m_Buffs.GetObject(index).Set<int32_t>("time", 0);
}

// Appends without looking for the id, so a second call gives it a second slot. A caller that wants
// one slot per buff asks HasBuff first.
void BuffKeeper::AddBuff(const Symbol& id)
{
    serialization::Object element = AppendSaveArrayElement(m_Buffs);
    element.Set<Symbol>("buffid", id);
    element.Set<int32_t>("time", 0);
}

// Removes only the first slot with the id, and does nothing when there is none. Slot indexes found
// before the call may no longer fit afterwards.
void BuffKeeper::RemoveBuff(const Symbol& id)
{
    const int index = FindBuff(id);
    if (index != -1)
        m_Buffs.RemoveAtIndex(index);
}

// Lists the definitions in slot order. The factory owns them, so the pointers are good only as
// long as it lives. A stored id without a definition is left out, and without an installed factory
// the list is empty.
vnstl::vector<const Buff*> BuffKeeper::GetBuffs() const
{
    vnstl::vector<const Buff*> buffs;
    const BuffFactory* factory = BuffFactory::GetInstance();
    if (!factory)
        return buffs;
    Slots slots;
    if (GetSlots(slots, false)) {
        buffs.reserve(size_t(slots.m_Count));
        // The factory holds no buff whose id counts as none.
        for (int index = 0; index < slots.m_Count; ++index) {
            if (const Buff* buff = factory->GetBuff(GetSlotId(slots, index)))
                buffs.push_back(buff);
        }
        return buffs;
    }
    const int count = m_Buffs.Size();
    const serialization::Database* database = m_Buffs.GetDatabase();
    // No database gives the name index -1, the same value the search for an unknown name leads to.
    const int name = database ? database->GetCDataIfExists("buffid") : -1;
    for (int index = 0; index < count; ++index) {
        Symbol id;
        m_Buffs.GetObject(index).ReadByNameIndex(name, &id);
        if (int(id) == 0)
            continue;
        if (const Buff* buff = factory->GetBuff(id))
            buffs.push_back(buff);
    }
    return buffs;
}

// GetBuffs returns a list of its own, so removing slots does not disturb the loop. An id held
// twice is listed twice and both slots go; a slot whose id has no definition is not listed and
// stays.
void BuffKeeper::ClearBuffs()
{
    for (const Buff* buff : GetBuffs())
        RemoveBuff(buff->m_ID);
}

bool BuffKeeper::HasBuffIdleAction() const
{
    const vnstl::vector<const Buff*> buffs = GetBuffs();
    return std::any_of(buffs.begin(), buffs.end(), [](const Buff* buff) { return int(buff->GetIdleAction()) != 0; });
}

// Shuffles the running buffs and returns the first idle action met, or the empty symbol if there
// is none. With three buffs of which two have an action, each of those two is chosen half of the
// time.
Symbol BuffKeeper::GetBuffIdleAction() const
{
    vnstl::vector<const Buff*> buffs = GetBuffs();
    // A uniform shuffle, so that each buff with an idle action is as likely
    // to come first among them.
    const int count = int(buffs.size());
    // Position i swaps with one from 0 to i, itself included. This relies on the upper bound of
    // GetInt being exclusive: in the last round i + 1 equals count, one past the end of the list.
    for (int i = 1; i < count; ++i)
        std::swap(buffs[size_t(i)], buffs[size_t(Random::GetInt(0, i + 1))]);
    for (const Buff* buff : buffs) {
        if (int(buff->GetIdleAction()) != 0)
            return buff->GetIdleAction();
    }
    return Symbol();
}

float BuffKeeper::MotiveModifier(const Symbol&, float change) const
{
    return change;
}

} // namespace qf::app
