// Builds the large town into a save's own structs and arrays.
#include "LargeTown.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <string>

namespace zt {

namespace {

using qf::app::Symbol;
namespace serialization = qf::serialization;

// A few kinds of each, as a real town repeats its object types.
constexpr int kLargeTownObjectTypes = 40;
constexpr int kLargeTownMotives = 8;

// The number is appended in plain decimal without padding, so equal prefixes and numbers give
// equal symbols. Placed objects and inventory entries rely on this to name the same object types.
Symbol LargeTownSymbol(const char* prefix, int number)
{
    return Symbol((std::string(prefix) + std::to_string(number)).c_str());
}

// All fields derive from `number`, the Zeb's index in the save's array, so equal sizes build equal
// Zebs and no two built here share an id.
serialization::Object MakeLargeTownZeb(serialization::Database& save, const serialization::Struct& zebStruct,
                                       const serialization::Struct& motiveStruct, int number)
{
    serialization::Object zeb = save.CreateObject(zebStruct);
    zeb.Set("zebid", LargeTownSymbol("ZEB_LARGE_TOWN_", number));
    zeb.Set("objectType", Symbol(number % 3 == 0 ? "OBJECT_CHILD" : "OBJECT_ADULT"));
    zeb.Set("name", ("Zeb number " + std::to_string(number)).c_str());
    zeb.Set<int>("voice_type", number % 4);
    // This array is made from the struct itself, so its elements are filled in place through
    // GetObject; the placed objects' array instead needs a Set for each record.
    serialization::Array motives = save.CreateArray(motiveStruct, kLargeTownMotives);
    for (int index = 0; index < kLargeTownMotives; ++index) {
        serialization::Object motive = motives.GetObject(index);
        motive.Set("motiveid", LargeTownSymbol("MOTIVE_LARGE_TOWN_", index));
        // Levels run from 0 to 79 and differ between neighbouring Zebs: motive 4 of Zeb 23 gets 40
        // + 3 = 43.
        motive.Set("value", float(index * 10 + number % 10));
    }
    zeb.Set("motives", motives);
    return zeb;
}

// Gives the house a new "objects" array in place of the one it had, so a template house loses its
// earlier objects.
void FillLargeTownHouse(serialization::Database& save, serialization::Object house,
                        const serialization::Struct& objectStruct, int houseNumber, int objectCount)
{
    serialization::Array objects =
        save.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), objectCount);
    for (int index = 0; index < objectCount; ++index) {
        serialization::Object record = save.CreateObject(objectStruct);
        // Starting at the house's number shifts the mix from house to house: house 39 begins with
        // type 39, then wraps to type 0.
        record.Set("type", LargeTownSymbol("OBJECT_LARGE_TOWN_", (houseNumber + index) % kLargeTownObjectTypes));
        // Rows of 18 keep each object of a house on its own cell: index 299 lands at x 11, y 16.
        record.Set<int>("x", index % 18);
        record.Set<int>("y", index / 18);
        record.Set<int>("facing", index % 4);
        // Ids start at 1 and stay unique across houses because each house gets the same count:
        // with 300 objects, house 0 takes 1 to 300 and house 1 starts at 301.
        record.Set<int>("sid", houseNumber * objectCount + index + 1);
        objects.Set(index, record);
    }
    house.Set("objects", objects);
}

} // namespace

bool BuildLargeTown(serialization::Database& save, const LargeTownSize& size)
{
    const serialization::Struct zebStruct = save.GetStruct("Zeb");
    const serialization::Struct motiveStruct = save.GetStruct("Motive");
    const serialization::Struct houseStruct = save.GetStruct("House2");
    const serialization::Struct objectStruct = save.GetStruct("ObjectRecord");
    serialization::Object root = save.GetRoot();
    serialization::Array zebs = root.GetArray("zebs");
    serialization::Array houses = root.GetArray("houses");
    serialization::Array inventory = root.GetArray("inventory");
    // These checks come before the first write, so a false return leaves the save unchanged.
    if (!zebStruct.IsValid() || !motiveStruct.IsValid() || !houseStruct.IsValid() || !objectStruct.IsValid() ||
        !zebs.IsValid() || !houses.IsValid() || !inventory.IsValid())
        return false;

    const int firstZeb = zebs.Size();
    if (firstZeb < size.m_Zebs)
        zebs.Resize(size.m_Zebs);
    for (int number = firstZeb; number < size.m_Zebs; ++number)
        zebs.Set(number, MakeLargeTownZeb(save, zebStruct, motiveStruct, number));

    const int firstHouse = houses.Size();
    if (firstHouse < size.m_Houses)
        houses.Resize(size.m_Houses);
    // Starts at 0, unlike the Zeb loop, because template houses are filled too; only new ones get
    // an id, a type and a town position.
    for (int number = 0; number < size.m_Houses; ++number) {
        serialization::Object house = number < firstHouse ? houses.GetObject(number) : save.CreateObject(houseStruct);
        if (number >= firstHouse) {
            house.Set("houseid", LargeTownSymbol("HOUSE_LARGE_TOWN_", number));
            house.Set("town_object_type", Symbol("OBJECT_HOUSE_BRC_LOT_HOUSE_1"));
            house.Set<int>("town_x", number % 5);
            house.Set<int>("town_z", number / 5);
            houses.Set(number, house);
        }
        FillLargeTownHouse(save, house, objectStruct, number, size.m_ObjectsPerHouse);
    }
    // The placed objects' ids were handed out here, not by the save's
    // counter: it moves past them, as it does in a save the game wrote.
    const int32_t nextId = size.m_Houses * size.m_ObjectsPerHouse + 1;
    // The counter only moves up, and a missing one counts as 1. The default size hands out ids up
    // to 7500, so it becomes at least 7501.
    if (size.m_Houses > 0 && root.Get<int32_t>("next_object_sid", 1) < nextId)
        root.Set<int32_t>("next_object_sid", nextId);

    // Unlike the Zebs and houses, the inventory may also shrink, and each remaining entry is
    // overwritten. Past 40 entries ids repeat: entries 0 and 40 share one, with quantities 1 and
    // 6.
    inventory.Resize(size.m_InventoryEntries);
    for (int index = 0; index < size.m_InventoryEntries; ++index) {
        serialization::Object entry = inventory.GetObject(index);
        entry.Set("objectid", LargeTownSymbol("OBJECT_LARGE_TOWN_", index % kLargeTownObjectTypes));
        entry.Set<int>("quantity", 1 + index % 7);
    }
    return true;
}

} // namespace zt
