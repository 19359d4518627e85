// Tests of the checks every appearance editor shares, over the tiny
// appearance set: which parts and outfits a player may choose, the overlay
// of valid parts, and the random base appearance.
#include "maz/MAZEditorBase.h"

#include "game/Random.h"
#include "maz/MAZEditorTestSupport.h"

namespace qf::app {
namespace {

using test::ExtraPart;
using test::TinyMAZSet;

class MAZEditorBaseTest : public TinyMAZSet {
public:
    // A base over the factory whose current record is an adult female.
    struct Editor : MAZEditorBase {
        explicit Editor(const MAZModelFactory& factory) : MAZEditorBase(factory)
        {
            Current().m_Age = MAZDescription::AgeAdult;
            Current().m_Sex = MAZDescription::SexFemale;
        }
    };
};

TEST_F(MAZEditorBaseTest, PartChecksFollowTheOverlayFlags)
{
    ShipParts("maz_alien", "adult_female", { ExtraPart{ "Torso", "gown", { "gold" }, 0, 0, true, "SHOP_OTHER" } });
    Load();
    const Editor editor(m_Factory);
    struct Case {
        const MAZDescription::PartType* type;
        const char* part;
        const char* color;
        int flags;
        bool choosable;
    };
    const Case cases[] = {
        { &MAZDescription::TorsoType, "tee", "torso_white", 0, true },
        // "none" is no player's choice, unless the check is skipped.
        { &MAZDescription::TorsoType, "none", "", 0, false },
        { &MAZDescription::TorsoType, "none", "", MAZEditorBase::kSkipUserSelectableCheck, true },
        // Sold by another shop: choosable unless the appearance shop must sell it.
        { &MAZDescription::TorsoType, "gown", "gold", 0, true },
        { &MAZDescription::TorsoType, "gown", "gold", MAZEditorBase::kRequireMAZShop, false },
        // Nothing known of it: nothing forbids it.
        { &MAZDescription::TorsoType, "cape", "torso_red", MAZEditorBase::kRequireMAZShop, true },
        { &MAZDescription::AgeType, "tween", "", 0, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor.IsUserSelectable(*c.type, Symbol(c.part), Symbol(c.color), c.flags), c.choosable)
            << c.part << " flags " << c.flags;

    MAZDescription destination = Look("adult", "female", { { &MAZDescription::TorsoType, "tee", "torso_blue" } });
    const MAZDescription gown = Look("adult", "female",
                                     { { &MAZDescription::TorsoType, "gown", "gold" },
                                       { &MAZDescription::LegsType, "jeans", "legs_blue" } });
    editor.OverlayValidParts(destination, gown, MAZEditorBase::kRequireMAZShop);
    EXPECT_EQ(destination.GetPartAndColor(MAZDescription::TorsoType),
              (ColoredPartData{ Symbol("tee"), Symbol("torso_blue") }));
    EXPECT_EQ(destination.m_Legs, Symbol("jeans"));
    const MAZDescription bare = Look("adult", "female", { { &MAZDescription::TorsoType, "none", "" } });
    editor.OverlayValidParts(destination, bare, 0);
    EXPECT_EQ(destination.m_Torso, Symbol("tee"));
    editor.OverlayValidParts(destination, bare, MAZEditorBase::kSkipUserSelectableCheck);
    EXPECT_EQ(destination.m_Torso, Symbol("none"));
    EXPECT_EQ(int(destination.m_TorsoColor), 0);
}

TEST_F(MAZEditorBaseTest, AnOutfitWaitingForAnEventIsChoosableOnceItIsSetAndHonoured)
{
    Load();
    const MAZDescription party = m_Factory.GetOutfit(Symbol("adult_female"), Symbol("party"));
    ASSERT_EQ(party.m_UnlockEvent, Symbol("EVENT_MAZ_PARTY"));
    struct Case {
        bool honour;
        bool triggered;
        bool choosable;
    };
    const Case cases[] = {
        { true, false, false },
        { true, true, true },
        { false, true, false },
        { false, false, false },
    };
    for (const Case& c : cases) {
        Editor editor(m_Factory);
        editor.SetHonourUnlockEvents(c.honour);
        editor.SetTriggerQuery(Triggers());
        m_Triggered.clear();
        if (c.triggered)
            m_Triggered.insert("EVENT_MAZ_PARTY");
        EXPECT_EQ(editor.IsUserSelectable(party, 0), c.choosable) << c.honour << c.triggered;
    }
    // The casual outfit waits for nothing.
    Editor editor(m_Factory);
    EXPECT_TRUE(editor.IsUserSelectable(m_Factory.GetOutfit(Symbol("adult_female"), Symbol("casual")), 0));
}

TEST_F(MAZEditorBaseTest, TheBaseAppearanceIsAChoosableOutfitCarryingTheValidParts)
{
    Load();
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Random::Seed(seed);
        Editor editor(m_Factory);
        editor.SetRecord(MAZDescription::Default,
                         Look("adult", "female",
                              { { &MAZDescription::HairType, "hair_long", "hair_blond" },
                                { &MAZDescription::TorsoType, "none", "" } }));
        editor.CreateBaseAppearance();
        // "party" waits for its event and "naked" is no choosable outfit.
        const MAZDescription& base = editor.GetMAZDescription(MAZDescription::UserSelectableOutfit);
        EXPECT_EQ(base.m_DescId, Symbol("casual"));
        EXPECT_EQ(base.m_Hair, Symbol("hair_long"));
        // The bare torso is no valid part: the outfit's stays.
        EXPECT_EQ(base.GetPartAndColor(MAZDescription::TorsoType),
                  (ColoredPartData{ Symbol("tee"), Symbol("torso_blue") }));
    }
}

TEST_F(MAZEditorBaseTest, WithoutAChoosableOutfitTheBaseAppearanceStartsFromTheDefaultRecord)
{
    // The adult male's two outfits are no player's choice.
    const MAZDescription look = Look("adult", "male", { { &MAZDescription::TorsoType, "tee", "" } });
    ShipOutfits("maz_male_outfits", { Outfit(look, "uniform", true, false), Outfit(look, "mascot", false, false) });
    Load();
    Editor editor(m_Factory);
    editor.SetRecord(MAZDescription::Default, Look("adult", "male", {}));
    const MAZDescription none = editor.GetRandomUserSelectableOutfit();
    EXPECT_EQ(int(none.m_DescId), 0);
    EXPECT_EQ(int(none.m_Torso), 0);
    // A base model without outfits answers the same.
    editor.SetRecord(MAZDescription::Default, Look("toddler", "female", {}));
    EXPECT_EQ(int(editor.GetRandomUserSelectableOutfit().m_DescId), 0);
}

} // namespace
} // namespace qf::app
