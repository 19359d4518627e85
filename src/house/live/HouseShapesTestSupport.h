// Test support: a house of the house-shapes fixture set copied into a record
// of the save template's own struct (its storeys, rooms, pools and placed
// objects), so that the runtime house and its meshes can be built over it.
#pragma once

#include "house/PoolRecord.h"
#include "house/live/HouseTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/RoomRecord.h"

#include "TestSupport.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app::test {

class HouseShapesTest : public HouseTest {
protected:
    // The shape's record, or null (with a failure) when the set has no
    // house of that id.
    std::shared_ptr<HouseRecord> ShapeRecord(const char* id)
    {
        if (!m_ShapesLoaded) {
            const std::string bytes = zt::ReadFile(ZT_HOUSE_SHAPES_DIR "/data/house_shapes.sb");
            EXPECT_FALSE(bytes.empty()) << "the house-shapes fixture is not built";
            MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
            m_ShapesLoaded = m_Shapes.Load(input);
            EXPECT_TRUE(m_ShapesLoaded);
        }
        const serialization::Array houses = m_Shapes.GetRoot().GetArray("houses");
        for (int index = 0; index < houses.Size(); ++index) {
            HouseRecord shape(houses.GetObject(index));
            if (shape.GetID() != Symbol(id))
                continue;
            std::shared_ptr<HouseRecord> record = NewRecord(shape.GetFloors(), id);
            for (int i = 0; i < shape.GetRoomCount(); ++i)
                AddRoom(record, shape.GetRoom(i)->GetFootprint());
            for (int i = 0; i < shape.GetPoolCount(); ++i)
                record->AddPool(shape.GetPool(i)->GetFootprint(), 0.0f, Symbol(), Symbol(), Symbol());
            for (int i = 0; i < shape.GetObjectCount(); ++i) {
                const ObjectRecord object = shape.GetObject(i);
                record->AddObject(object.GetType(), object.GetPosition(), object.GetFacing());
            }
            return record;
        }
        ADD_FAILURE() << "no house " << id << " in the house-shapes set";
        return nullptr;
    }

    serialization::Database m_Shapes;
    bool m_ShapesLoaded = false;
};

} // namespace qf::app::test
