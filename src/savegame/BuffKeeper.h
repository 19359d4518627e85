// The buffs one Zeb has, over the "buffs" array of its save object: one
// element per running buff, in the order the buffs started, with the
// milliseconds each has run.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <utility>

namespace qf::app {

class Buff;

class BuffKeeper {
public:
    // Keeps the array and the Zeb's id; a starving Zeb's hunger buff starts
    // its time again.
    BuffKeeper(const serialization::Array& buffs, const Symbol& zebId);

    // Every operation acts on the first element of the buff.
    bool HasBuff(const Symbol& id) const;
    // Milliseconds run; -1 when the Zeb lacks the buff.
    int32_t GetTime(const Symbol& id) const;
    // Adds to the time, held within the 32-bit range, and gives the new time;
    // -1 when the Zeb lacks the buff.
    int32_t UpdateTimeBy(const Symbol& id, int32_t milliseconds);
    void ResetTime(const Symbol& id);
    // Appends the buff at time 0 without looking for a running one.
    void AddBuff(const Symbol& id);
    // Removes the buff's element; the later ones keep their order.
    void RemoveBuff(const Symbol& id);

    // The definitions of the running buffs, in array order; ids without a
    // definition are left out.
    vnstl::vector<const Buff*> GetBuffs() const;
    // Removes every running buff that has a definition.
    void ClearBuffs();

    bool HasBuffIdleAction() const;
    // The idle action of a running buff, chosen uniformly among those that
    // have one; empty when none has.
    Symbol GetBuffIdleAction() const;

    // Buffs change no motive change: it is handed back as it came.
    float MotiveModifier(const Symbol& motive, float change) const;

    const Symbol& GetZebID() const { return m_ZebID; }
    const serialization::Array& GetArray() const { return m_Buffs; }

private:
    // The elements' storage when they are structs holding the id as text and
    // the time as a 32-bit integer, as the saves' buff struct does: the
    // operations of every tick then read and write in place instead of
    // looking each field up by name.
    struct Slots {
        uint8_t* m_Elements = nullptr;
        int m_Count = 0;
        int m_Stride = 0;
        int m_IdOffset = 0;
        int m_TimeOffset = 0;
    };

    // False for elements of any other kind, which are read by name.
    // `forWrite` when the caller writes through the slots.
    bool GetSlots(Slots& slots, bool forWrite) const;
    // The id stored in a slot; empty when it names no string.
    Symbol GetSlotId(const Slots& slots, int index) const;
    int FindSlot(const Slots& slots, const Symbol& id) const;
    static int32_t GetSlotTime(const Slots& slots, int index);
    static void SetSlotTime(const Slots& slots, int index, int32_t time);
    int FindBuff(const Symbol& id) const;

    serialization::Array m_Buffs;
    Symbol m_ZebID;
    // What was looked up by text in the database's image of this serial
    // (another image, or another database, looks them up again): the
    // indexes of the field names, and the symbols of the strings that ids
    // were read from, so that reading an id costs no interning.
    mutable uint64_t m_LookupSerial = 0;
    mutable int m_IdName = -1;
    mutable int m_TimeName = -1;
    mutable vnstl::vector<std::pair<int, Symbol>> m_SlotSymbols;
    // The id and time fields GetSlots found in the element struct, kept
    // with what they were found in: the struct, its run of field
    // definitions and the length of the field table, which grows with every
    // field added to any struct. Forgotten with the image.
    struct SlotLayout {
        int m_Struct = -1;
        uint32_t m_FirstField = 0;
        uint32_t m_FieldCount = 0;
        int m_FieldTable = 0;
        int m_IdOffset = 0;
        int m_TimeOffset = 0;
    };
    mutable SlotLayout m_SlotLayout;
};

} // namespace qf::app
