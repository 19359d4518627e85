// Test support for the runtime house: the placed-object grid (a world of two
// 16 x 16 storeys cornered at tile (0, 0), a registered scene, the shipped
// object types), the shipped surfaces, and house records made in the save
// template's own structs, with the house built over them.
#pragma once

#include "house/live/House.h"
#include "savegame/HouseRecord.h"
#include "savegame/SurfaceData.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "world/live/MapObjectFootprintTestSupport.h"

#include "TestSupport.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app::test {

class HouseTest : public PlacedObjectGridTest {
protected:
    // Shipped surfaces the fixtures use.
    static constexpr const char* kFloor = "SURFACE_FLOOR_OAK";
    static constexpr const char* kWall = "SURFACE_WALL_PAPER_BLUE";
    static constexpr const char* kExterior = "SURFACE_WALL_BRICK";

    void SetUp() override
    {
        // The data-set folders start their mounts over from nothing on first
        // use: made first, they leave the shipped content's mount standing.
        DataSetFolders::Get().Reset();
        PlacedObjectGridTest::SetUp();
        const std::string image = zt::ReadFile(ZT_PUBLISHED_CONTENT_DIR "/savegames/default.sb");
        ASSERT_FALSE(image.empty());
        MemoryBuffer buffer(image.data(), image.size());
        MemoryBufferStream stream(buffer);
        ASSERT_TRUE(m_SaveDatabase.Load(stream, serialization::Database::kLoadCopy));
        m_Surfaces = std::make_unique<SurfaceData>();
        m_Surfaces->AddDatabase(CString("/content_footprint/data/surfaces.sb"));
    }

    void TearDown() override
    {
        m_World.SetHouse(nullptr);
        m_House.reset();
        m_Surfaces.reset();
        PlacedObjectGridTest::TearDown();
    }

    // An empty house record of the save's struct: `floors` storeys, a 16 x 16
    // lot, the exterior wall surface, no footpath objects.
    std::shared_ptr<HouseRecord> NewRecord(int32_t floors = 1, const char* id = "HOUSE_TEST")
    {
        serialization::Object house = m_SaveDatabase.CreateObject(m_SaveDatabase.GetStruct("House2"));
        house.Set("houseid", Symbol(id));
        house.Set("extra", m_SaveDatabase.CreateObject());
        house.GetOrCreateArray("objects", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        auto record = std::make_shared<HouseRecord>(house);
        record->SetFloors(floors);
        record->SetWallSurface(Symbol(kExterior));
        return record;
    }

    // Adds a room of the fixture's surfaces to the record.
    void AddRoom(const std::shared_ptr<HouseRecord>& record, const Footprint& footprint)
    {
        record->AddRoom(footprint, Symbol(kFloor), Symbol(kWall));
    }

    // Two rooms on storey 0 sharing the edge x = 4 over rows 0-3: a 4 x 4
    // room from (0, 0) and a 3 x 6 room from (4, 0).
    std::shared_ptr<HouseRecord> TwoRoomRecord(int32_t floors = 1)
    {
        std::shared_ptr<HouseRecord> record = NewRecord(floors);
        AddRoom(record, Footprint(0, 0, 0, 4, 4));
        AddRoom(record, Footprint(0, 4, 0, 3, 6));
        return record;
    }

    // The house over the record, shown by the fixture's world (its grid
    // asks the house for rooms), created without a lot scene; kept until the
    // test ends.
    House& Build(const std::shared_ptr<HouseRecord>& record)
    {
        m_House = std::make_shared<House>(record, &m_World);
        m_World.SetHouse(m_House);
        m_House->Create(nullptr);
        return *m_House;
    }

    serialization::Database m_SaveDatabase;
    std::unique_ptr<SurfaceData> m_Surfaces;
    std::shared_ptr<House> m_House;
};

} // namespace qf::app::test
