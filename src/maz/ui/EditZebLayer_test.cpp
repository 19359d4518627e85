// The editor screens' stand-in state: the telemetry context keeps its end,
// and each screen keeps what it was opened for.
#include "maz/ui/EditZebLayer.h"
#include "maz/ui/MAZLayer.h"
#include "maz/ui/MAZSalonLayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

TEST(EditZebLayer, TelemetryContextKeepsItsLastTwentyCharacters)
{
    struct Case {
        const wchar_t* m_Context;
        const wchar_t* m_Kept;
    };
    const std::vector<Case> cases = {
        { L"", L"" },
        { L"salon", L"salon" },
        { L"abcdefghijklmnopqrst", L"abcdefghijklmnopqrst" },
        { L"abcdefghijklmnopqrstu", L"bcdefghijklmnopqrstu" },
        { L"0123456789abcdefghijklmnopqrstuvwxyz", L"ghijklmnopqrstuvwxyz" },
    };
    for (const Case& c : cases) {
        MAZLayer editor(nullptr, nullptr, 2);
        editor.SetTelemetryContext(String(c.m_Context));
        EXPECT_EQ(editor.GetTelemetryContext(), String(c.m_Kept)) << "context of length " << String(c.m_Context).size();
    }
}

TEST(EditZebLayer, ScreensKeepWhatTheyWereOpenedFor)
{
    MAZLayer editor(nullptr, nullptr, 3);
    EXPECT_EQ(editor.GetMode(), 3);
    EXPECT_STREQ(editor.GetName(), "MAZLayer");
    MAZSalonLayer salon(Symbol("SHOP_SALON"), nullptr);
    EXPECT_EQ(salon.GetShopId(), Symbol("SHOP_SALON"));
    EXPECT_EQ(salon.GetZebRecord(), nullptr);
    EXPECT_STREQ(salon.GetName(), "MAZSalonLayer");
}

} // namespace
} // namespace qf::app
