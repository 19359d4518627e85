// Saved debug-menu values held in memory, numbers by key, for the tests of
// the registry and the facade.
#pragma once

#include "qf/debug/IActionValues.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zt {

class MemoryActionValues final : public qf::debug::IActionValues {
public:
    bool GetValues(const char* key, double* values, int count) const override
    {
        const auto found = m_Rows.find(key);
        if (found == m_Rows.end() || int(found->second.size()) != count)
            return false;
        std::copy(found->second.begin(), found->second.end(), values);
        return true;
    }
    void SetValues(const char* key, const double* values, int count) override
    {
        m_Rows[key] = std::vector<double>(values, values + count);
    }
    std::map<std::string, std::vector<double>> m_Rows;
};

} // namespace zt
