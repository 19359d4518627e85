// Writes a loaded object database as the tool's JSON form: the version, the
// string table, the schema tables in order and every object by index with
// typed values, and the bulk items. DatabaseBuilder reads the same form back.
#pragma once

#include <string>

namespace qf::serialization {
class Database;
}

namespace zdb {

class DatabaseDumper {
public:
    // The JSON text (2-space indent, keys in a fixed order, ending in a
    // newline). False, with a one-line reason, when the database holds a value
    // the form cannot show (a string index outside the table, structs nested
    // too deeply) or is not valid.
    static bool Dump(qf::serialization::Database& database, std::string& json, std::string& error);
};

} // namespace zdb
