// A large town written into a save made from the new-game template, with the
// template's own structs: many Zebs, houses full of placed objects and a long
// inventory. The crash test, the save benchmark and the save fuzzer's seed
// share it, so that they all work on a save of a size a long game reaches.
#pragma once

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace zt {

struct LargeTownSize {
    int m_Zebs = 60;
    int m_Houses = 25;
    int m_ObjectsPerHouse = 300;
    int m_InventoryEntries = 2000;
};

// Grows the save's "zebs" and "houses" to the given counts (the template's
// own entries count), gives every house its placed objects (with save ids,
// the save's counter of ids moved past them) and fills the inventory. False
// when the save lacks the template's structs or arrays.
bool BuildLargeTown(qf::serialization::Database& save, const LargeTownSize& size = LargeTownSize());

} // namespace zt
