// The databases a people data set reads, in the order they were added.
#pragma once

#include "qf/String.h"

#include <vector>

namespace qf::app {

class DatabaseSet {
public:
    // Adds the database at the path (null counts as the empty path).
    void AddDatabase(const char* path) { m_Databases.emplace_back(path ? path : ""); }
    const std::vector<CString>& GetDatabases() const { return m_Databases; }
    // Forgets every database, as a new set would.
    void Reset() { m_Databases.clear(); }

private:
    std::vector<CString> m_Databases;
};

} // namespace qf::app
