// The character-creation screen's edits over the published appearance set:
// an eye sets both eyes, a change of sex shows the other sex's Zeb and
// brings the first back with its names, a purchase needs both currencies,
// and the swatches and the sponsors' code text.
#include "maz/ui/MAZLayer.h"

#include "MAZLayerFlowsTestSupport.h"
#include "MessageBoxTestSupport.h"
#include "data/SponsorshipData.h"
#include "maz/MAZEditorUI.h"
#include "maz/MAZModelFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using MAZLayerEditsTest = MAZLayerFlowsFixture;

// Drives the screen through its public edit methods and reads the result back from the screen, the
// editor, the save, the message box or the recorded telemetry. The fixture supplies the Zeb, the
// save and the telemetry list; a test that needs a certain Zeb or balance sets it before it calls
// Open. Where the start is random or comes from data, the expected values are derived from what
// the screen or the data reports.
TEST_F(MAZLayerEditsTest, ANewEyeSetsBothEyes)
{
    MAZDescription adult;
    adult.m_Age = MAZDescription::AgeAdult;
    adult.m_Sex = MAZDescription::SexFemale;
    m_Zeb->SetMAZDescription(adult, MAZDescription::Default);
    MAZLayer& screen = Open(MAZLayer::kModeFromGame);
    ASSERT_TRUE(screen.IsSetUp());
    const vnstl::vector<Symbol> eyes = screen.GetPartSymbolList(MAZDescription::LeftEyeType);
    // The loop needs two different eyes to change between; with one, each pass would set the same
    // value again.
    ASSERT_GE(eyes.size(), 2u);
    for (const MAZDescription::PartType* chosen : { &MAZDescription::LeftEyeType, &MAZDescription::RightEyeType }) {
        // Eye 1 comes before eye 0, so the second round, through the right eye, starts with a real
        // change from 0 back to 1.
        for (const Symbol& eye : { eyes[1], eyes[0] }) {
            if (chosen == &MAZDescription::LeftEyeType)
                screen.SetEyes(eye);
            else
                screen.SetPart(*chosen, eye);
            EXPECT_EQ(screen.GetSelectedPart(MAZDescription::LeftEyeType), eye) << eye.c_str();
            EXPECT_EQ(screen.GetSelectedPart(MAZDescription::RightEyeType), eye) << eye.c_str();
        }
    }
}

TEST_F(MAZLayerEditsTest, ANewZebOfBothSexesSwitchesBackToTheFirstLookAndNames)
{
    MAZDescription adult;
    adult.m_Age = MAZDescription::AgeAdult;
    adult.m_Sex = MAZDescription::SexFemale;
    m_Zeb->SetMAZDescription(adult, MAZDescription::Default);
    MAZLayer& screen = Open(MAZLayer::kModeFromGame | MAZLayer::kModeNewZeb, MAZRandomise::kNewZeb);
    ASSERT_TRUE(screen.IsSetUp());
    // Copies taken before any switch, because the editor's description changes under the calls
    // below. The sex drawn first is random, so the other one is derived from this look.
    const MAZDescription first = screen.GetMAZEditor()->GetMAZDescription();
    const String firstName = screen.GetFirstNamePrompt();
    const Symbol other = first.m_Sex == MAZDescription::SexMale ? MAZDescription::SexFemale : MAZDescription::SexMale;
    // Both sexes were dressed: the alternative is of the other sex.
    EXPECT_EQ(screen.GetOtherGender().m_Description.m_Sex, other);
    EXPECT_EQ(screen.GetOtherGender().m_Description.m_Age, first.m_Age);

    // SetSex returns early here; had it switched, the editor would hold the other look and the
    // comparison would fail.
    screen.SetSex(first.m_Sex);
    EXPECT_EQ(screen.GetMAZEditor()->GetMAZDescription(), first) << "the same sex changes nothing";
    // This switch moves the first look and its name into m_OtherGender, and the later one brings
    // them back.
    screen.SetSex(other);
    EXPECT_EQ(screen.GetMAZEditor()->GetMAZDescription().m_Sex, other);
    EXPECT_EQ(screen.GetOtherGender().m_Description, first);
    EXPECT_EQ(screen.GetOtherGender().m_FirstName, firstName);
    screen.SetSex(first.m_Sex);
    EXPECT_EQ(screen.GetMAZEditor()->GetMAZDescription(), first);
    EXPECT_EQ(screen.GetFirstNamePrompt(), firstName);
}

// With 100 Zebcoins and 0 lifestyle points both comparisons in PurchasePart hold (100 >= 100 and 0
// >= 0), and 0 Zebcoins remain. With 99 and 50 the first one fails; the 50 points do not make up
// for the missing coin, and both balances stay.
TEST_F(MAZLayerEditsTest, APurchaseNeedsBothCurrenciesAtOnce)
{
    struct Case {
        const char* m_Name;
        int m_Zebcoins;
        int m_LifestylePoints;
        bool m_Bought;
    };
    // The item costs 100 Zebcoins and no lifestyle points.
    const std::vector<Case> cases = {
        { "just enough Zebcoins", 100, 0, true },
        { "one Zebcoin short", 99, 50, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Save->SetMoney(c.m_Zebcoins);
        m_Save->SetLifestylePoints(c.m_LifestylePoints);
        MAZLayer& screen = Open(MAZLayer::kModeFromGame);
        MAZItem item;
        item.m_Name = Symbol("test_hair");
        item.m_Color = Symbol("red");
        item.m_ZebcoinPrice = 100;
        EXPECT_EQ(screen.PurchasePart(MAZDescription::HairType, item), c.m_Bought);
        EXPECT_EQ(m_Save->GetMoney(), c.m_Bought ? 0 : c.m_Zebcoins);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_LifestylePoints);
        const std::shared_ptr<MessageBoxDialog> box = TakeBox();
        if (c.m_Bought) {
            EXPECT_EQ(box, nullptr);
        } else {
            // Ends the test when there is no box, as the next check dereferences it.
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(MessageBoxTestApplication::TextID(*box, "TITLE"), Symbol("STRING_PURCHASE"));
        }
    }
}

TEST_F(MAZLayerEditsTest, ASkinWithoutASwatchIsOpaqueBlack)
{
    MAZLayer& screen = Open(MAZLayer::kModeFromGame);
    const MAZLayer::SwatchColour black;
    EXPECT_EQ(screen.GetSkinColor(Symbol("no_such_skin")), black);
    // GetSwatchColour writes red, green and blue but no alpha, so the 0xFF has to come from
    // SwatchColour itself.
    EXPECT_EQ(black.m_Alpha, 0xFF);
}

TEST_F(MAZLayerEditsTest, ASponsoredItemIsLoggedUnderItsContextOrTheLastTwentyCharactersOfItsCode)
{
    SponsorshipData sponsors;
    sponsors.LoadSponsorshipData();
    // The screen reaches the sponsors through this static pointer, so the earlier one is kept and
    // put back at the end, before the local data goes out of scope.
    SponsorshipData* const previous = SponsorshipData::m_Instance;
    SponsorshipData::m_Instance = &sponsors;
    const Symbol part("CLOTHING_TOP_SPORT_TEE");
    const Symbol color("COLOR_RED");
    const int code = sponsors.GetSponsorshipTelemetryCode(sponsors.GetClothingSponsor(part, color));
    // The item must have a sponsor, or the loop would expect events for one that logs nothing.
    ASSERT_NE(code, 0);
    MAZLayer& screen = Open(MAZLayer::kModeFromGame);
    struct Case {
        const wchar_t* m_Context;
        const wchar_t* m_Logged;
    };
    // "CLOTHING_TOP_SPORT_TEE_COLOR_RED" has 32 characters.
    const std::vector<Case> cases = {
        { L"", L"_SPORT_TEE_COLOR_RED" },
        { L"Salon", L"Salon" },
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the comparison sees the one event of this call.
        m_Telemetry.clear();
        screen.DoSponsorshipTelemetry(part, color, String(c.m_Context));
        EXPECT_EQ(m_Telemetry, (std::vector<zorb::TelemetryEvent> { { code, 15, c.m_Logged, 0, L"" } }));
    }
    // An item without a sponsor logs nothing.
    m_Telemetry.clear();
    // DoSponsorshipTelemetry makes the log call even with an empty sponsor, so the event is
    // dropped behind that call.
    screen.DoSponsorshipTelemetry(Symbol("plain"), Symbol("blue"), String());
    EXPECT_TRUE(m_Telemetry.empty());
    SponsorshipData::m_Instance = previous;
}

} // namespace
} // namespace qf::app
