// The record of one placed object of a house: a handle on one element of the
// house's "objects" array, made on demand, that reads and writes the object's
// stored fields at each call and hands out the object's save id.
#pragma once

#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include <cstdint>

namespace qf::app {

class ObjectRecord {
public:
    // The empty record: no object; reads give the defaults, writes do nothing.
    ObjectRecord() = default;
    // Gives the object a "state" object when it has none (or a dead one).
    explicit ObjectRecord(const serialization::Object& object);

    const serialization::Object& GetRecordObject() const { return m_Object; }
    // Whether the record names a live object.
    bool IsValid() const { return m_Object.IsValid(); }

    // "state"; an empty object when absent.
    serialization::Object GetState() const;
    // "state", made first when absent.
    serialization::Object CreateState();

    Symbol GetType() const;
    void SetType(const Symbol& type);
    // Whether the object factory's type of "type" is `type` or derives from it.
    bool IsType(const Symbol& type) const;

    // Column "x", row "y", storey "state"."floor".
    Tile GetPosition() const;
    void SetPosition(const Tile& tile);

    // The rotation in degrees, and the facing derived from it.
    int32_t GetFacing() const;
    void SetFacing(int32_t rotation);
    int GetFacingEnum() const;
    void SetFacingDir(int facing);

    // The object's save id, assigned from the save's counter on first ask;
    // 0 (none) for an empty record, or when the counter is damaged.
    int32_t GetSaveID();
    // "sid" without assigning: 0 when none was assigned.
    int32_t GetSaveIDIfExists() const;

    // The last save id the counter of a save can hand out: the counter
    // itself must stay a positive 32-bit value after it.
    static constexpr int32_t kLastSaveID = 2147483646;

private:
    serialization::Object m_Object;
};

} // namespace qf::app
