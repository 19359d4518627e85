// How the content tools write their output: beside the target first, then
// renamed over it once whole, so that a failed write never leaves a damaged
// file where content expects a good one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zt::tools {

inline bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace zt::tools
