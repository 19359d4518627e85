// The battery charge read from a power-supply folder the test writes: the
// first battery by name, its capacity in percent, a full charge on mains or
// when the capacity cannot be read, and the settings' level before both.
#include "qf/BatteryMonitor.h"

#include "qf/PlatformSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test lists supplies, has the fixture write them as one folder apiece with type and capacity
// files, points the process-wide PlatformSettings at the result and asks the monitor for its
// level. Since those settings outlive a test, the fixture notes the supply folder beforehand and
// restores it afterwards.
struct Supply {
    const char* name;
    const char* type;
    const char* capacity;  // null: no capacity file
};

class BatteryMonitorTest : public testing::Test {
protected:
    void TearDown() override
    {
        // A negative level means none is set, which sends the monitor to the supply folder.
        qf::PlatformSettings::Get().m_BatteryLevel = -1.0f;
        qf::PlatformSettings::Get().m_PowerSupplyFolder = m_Folder;
    }
    // A fresh folder holding the supplies.
    std::string Write(const std::vector<Supply>& supplies)
    {
        const std::string root = zt::MakeTempDir("power-supply");
        for (const Supply& supply : supplies) {
            const std::filesystem::path folder = std::filesystem::path(root) / supply.name;
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "type") << supply.type << "\n";
            // Without the file the monitor reads an empty line, which is no percentage, and
            // reports a full charge.
            if (supply.capacity)
                std::ofstream(folder / "capacity") << supply.capacity << "\n";
        }
        return root;
    }

    // Googletest builds a new fixture for each test, so this is read before the test body changes
    // the setting.
    qf::CString m_Folder = qf::PlatformSettings::Get().m_PowerSupplyFolder;
};

TEST_F(BatteryMonitorTest, TheFirstBatteryByNameGivesItsCapacityElseTheChargeIsFull)
{
    struct Case {
        const char* what;
        std::vector<Supply> supplies;
        float level;
    };
    // Only the first battery by name counts: with BAT0 at "4x" the answer is 1.0, and BAT1's 10 is
    // not tried. A capacity of 150 is capped at 1.0, and the long row of zeros ending in 42 is
    // refused for having more than three digits.
    const Case cases[] = {
        {"no supplies", {}, 1.0f},
        {"mains only", {{"AC", "Mains", nullptr}}, 1.0f},
        {"one battery beside mains", {{"AC", "Mains", nullptr}, {"BAT1", "Battery", "57"}}, 0.57f},
        {"the first by name", {{"BAT1", "Battery", "80"}, {"BAT0", "Battery", "42"}}, 0.42f},
        {"empty", {{"BAT0", "Battery", "0"}}, 0.0f},
        {"over full", {{"BAT0", "Battery", "150"}}, 1.0f},
        {"not a number", {{"BAT0", "Battery", "4x"}, {"BAT1", "Battery", "10"}}, 1.0f},
        {"negative", {{"BAT0", "Battery", "-5"}}, 1.0f},
        {"no capacity", {{"BAT0", "Battery", nullptr}}, 1.0f},
        {"too long", {{"BAT0", "Battery", "00000000000000000000042"}}, 1.0f},
    };
    // One monitor serves all cases because GetBatteryLevel reads the settings and the files anew
    // at each call.
    const BatteryMonitor monitor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qf::PlatformSettings::Get().m_PowerSupplyFolder = Write(c.supplies).c_str();
        EXPECT_FLOAT_EQ(monitor.GetBatteryLevel(), c.level);
    }
    // Opening a missing folder sets an error code instead of throwing, so the monitor sees no
    // supplies.
    qf::PlatformSettings::Get().m_PowerSupplyFolder = "/nonexistent/power_supply";
    EXPECT_FLOAT_EQ(monitor.GetBatteryLevel(), 1.0f) << "no folder at all";
}

TEST_F(BatteryMonitorTest, TheSettingsLevelComesFirst)
{
    qf::PlatformSettings::Get().m_PowerSupplyFolder = Write({{"BAT0", "Battery", "42"}}).c_str();
    const BatteryMonitor monitor;
    // A level of 0 counts as set and must not fall through to the battery; 3 is capped at 1, and
    // -1 lets the battery's 42 percent through.
    for (const auto& [set, level] : std::vector<std::pair<float, float>>{{0.5f, 0.5f}, {0.0f, 0.0f}, {3.0f, 1.0f},
                                                                         {-1.0f, 0.42f}}) {
        SCOPED_TRACE(set);
        qf::PlatformSettings::Get().m_BatteryLevel = set;
        EXPECT_FLOAT_EQ(monitor.GetBatteryLevel(), level);
    }
}

} // namespace
