// Test support for lots that show a runtime house without a save: house
// records in a plain database of their own (an id, the lot's size and
// storeys), and the house over such a record for a world.
#pragma once

#include "house/PoolRecord.h"
#include "house/live/House.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"
#include "world/live/ZebWorld.h"

#include <cstdint>
#include <memory>

namespace qf::app::test {

// Keeps the database its records live in: it must outlive them and the
// houses built over them.
class LotHouseRecords {
public:
    // A record of the id with `floors` storeys; a lot of width x depth tiles
    // when both are given, else the record's default lot.
    std::shared_ptr<HouseRecord> Record(const char* id, int32_t floors = 1, int32_t width = 0, int32_t depth = 0)
    {
        serialization::Object house = m_Database.CreateObject();
        house.Set("houseid", Symbol(id));
        serialization::Object extra = m_Database.CreateObject();
        if (width > 0 && depth > 0) {
            extra.Set<int32_t>("lot_width", width);
            extra.Set<int32_t>("lot_height", depth);
        }
        house.Set("extra", extra);
        auto record = std::make_shared<HouseRecord>(house);
        record->SetFloors(floors);
        return record;
    }

    // A house over a new record, made as the world makes one (not created).
    std::shared_ptr<House> NewHouse(ZebWorld& world, const char* id, int32_t floors = 1, int32_t width = 0,
                                    int32_t depth = 0)
    {
        return std::make_shared<House>(Record(id, floors, width, depth), &world);
    }

private:
    serialization::Database m_Database;
};

// A house of its own records shown by a world (without preparing a lot) for
// as long as it lives; the world shows none after.
class ShownLotHouse {
public:
    ShownLotHouse(ZebWorld& world, const char* id, int32_t floors = 1)
        : m_World(world), m_House(m_Records.NewHouse(world, id, floors))
    {
        world.SetHouse(m_House);
    }
    ~ShownLotHouse()
    {
        if (m_World.GetHouse() == m_House)
            m_World.SetHouse(nullptr);
    }
    ShownLotHouse(const ShownLotHouse&) = delete;
    ShownLotHouse& operator=(const ShownLotHouse&) = delete;

    House& operator*() const { return *m_House; }
    House* operator->() const { return m_House.get(); }

private:
    // First: the house dies before its records.
    LotHouseRecords m_Records;
    ZebWorld& m_World;
    std::shared_ptr<House> m_House;
};

// Adds a room of no particular surfaces to the house and its record. The
// grid stays as the test paints it and the wall network is not rebuilt: the
// room is a rectangle that people and searches find.
inline House::RoomPointer AddLotRoom(House& house, const Footprint& footprint)
{
    return house.AddRoom(house.GetRecord()->AddRoom(footprint, Symbol(), Symbol()), false);
}

// Adds a clean pool of no particular surfaces in the same way.
inline House::PoolPointer AddLotPool(House& house, const Footprint& footprint)
{
    return house.AddPool(house.GetRecord()->AddPool(footprint, 0.0f, Symbol(), Symbol(), Symbol()), false);
}

} // namespace qf::app::test
