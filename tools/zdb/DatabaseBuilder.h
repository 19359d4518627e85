// Makes an object database from the tool's JSON form (the form that
// DatabaseDumper writes), through the database's own operations and always
// in the same order, so that the same JSON gives the same image bytes.
#pragma once

#include <cstddef>
#include <string>

namespace qf::serialization {
class Database;
}

namespace zdb {

class DatabaseBuilder {
public:
    // Fills `database`, which must be freshly constructed empty, from the
    // JSON text. False, with a one-line reason that says where in the JSON
    // the fault lies, for text that is not JSON or does not describe a
    // database; the database is then unusable.
    static bool Build(const char* json, size_t length, qf::serialization::Database& database, std::string& error);
};

} // namespace zdb
