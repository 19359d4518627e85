// Finds the stored values of a loaded object database that name nothing: a
// string index beyond the string table, an object or array reference to an
// object that does not exist, is dead or (for an array) is not an array, and
// a bulk index beyond the bulk table. The loader leaves values unchecked,
// since every accessor checks them; a content author wants to hear of them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qf::serialization {
class Database;
}

namespace zdb {

class ValueChecker {
public:
    // One line per value that names nothing, in object order (at most
    // `limit` of them), each saying where the value lies, such as
    // `object 4 (Unit) field "owner": object reference 90 is beyond the
    // object table (12 objects)`. `total` receives the number of all such
    // values. The database must be a valid, loaded one.
    static std::vector<std::string> FindDanglingValues(qf::serialization::Database& database, size_t limit,
                                                       size_t& total);
};

} // namespace zdb
