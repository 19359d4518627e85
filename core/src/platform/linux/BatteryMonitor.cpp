// The battery charge from the kernel's power-supply folder: the first
// supply, by name, whose type is "Battery", and its capacity in percent.
#include "qf/BatteryMonitor.h"

#include "qf/PlatformSettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr float kOnMains = 1.0f;

// The first line of a small text file, without its line end; empty when it
// cannot be read.
std::string ReadFirstLine(const std::filesystem::path& path)
{
    std::ifstream input(path);
    std::string line;
    if (input)
        std::getline(input, line);
    return line;
}

// A whole percentage of at most three digits; false for anything else.
bool ParsePercent(const std::string& text, int& out)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), isDigit))
        return false;
    out = std::stoi(text);
    return true;
}

float ReadFirstBatteryLevel(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::filesystem::path> supplies;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        supplies.push_back(it->path());
    std::sort(supplies.begin(), supplies.end());
    for (const std::filesystem::path& supply : supplies) {
        if (ReadFirstLine(supply / "type") != "Battery")
            continue;
        int percent = 0;
        if (!ParsePercent(ReadFirstLine(supply / "capacity"), percent))
            return kOnMains;
        return std::min(float(percent) / 100.0f, 1.0f);
    }
    return kOnMains;
}

} // namespace

BatteryMonitor::BatteryMonitor() = default;

float BatteryMonitor::GetBatteryLevel() const
{
    const qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    if (settings.m_BatteryLevel >= 0.0f)
        return std::min(settings.m_BatteryLevel, 1.0f);
    return ReadFirstBatteryLevel(settings.m_PowerSupplyFolder.c_str());
}
