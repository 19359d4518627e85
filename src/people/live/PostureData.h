// The data set of the people's postures: one per process, filled from the
// databases the application adds while it loads.
#pragma once

#include "qf/String.h"

#include <vector>

namespace qf::app {

class PostureData {
public:
    static PostureData* GetInstance();

    // Adds the database at the path to the data set.
    void AddDatabase(const char* path) { m_Databases.emplace_back(path ? path : ""); }
    const std::vector<CString>& GetDatabases() const { return m_Databases; }
    void Reset() { m_Databases.clear(); }

private:
    std::vector<CString> m_Databases;
};

} // namespace qf::app
