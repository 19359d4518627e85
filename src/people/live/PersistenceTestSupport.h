// Test support for the person's saved state: writes into a record the
// smallest saved state that may be restored at a place (standing, nothing
// queued or held, a tile in the placed-object record).
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

namespace qf::app::test {

// Moves the record to `location` and leaves a restorable save there; the
// record must have its placed-object record ("object_record").
inline void WriteRestorableState(ZebRecord& record, const Symbol& location, const Tile& tile = Tile(1, 1, 0))
{
    record.SetMapLocation(location);
    serialization::Object save = record.GetOrCreateZebPersistence();
    ASSERT_TRUE(save.IsValid());
    const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
    save.Set("posture", Symbol(POSTURE_STANDING));
    save.GetOrCreateArray("action_queue", objects, 0);
    save.GetOrCreateArray("occupied_objects", objects, 0);
    ASSERT_TRUE(record.GetObjectRecordObject().IsValid()) << "the record has no placed-object record";
    ObjectRecord(record.GetObjectRecordObject()).SetPosition(tile);
    save.Set("valid", true);
}

} // namespace qf::app::test
