// Tests of the simplified appearance editor over the tiny appearance set:
// new random Zebs, outfits put on and taken off, the change of age that
// keeps a Zeb's identity, and the four records it writes.
#include "maz/MAZEditor_Simplified.h"

#include "game/Random.h"
#include "maz/MAZEditorTestSupport.h"

namespace qf::app {
namespace {

using test::ExtraPart;
using test::StoredAppearance;
using test::TinyMAZSet;

using Part = std::tuple<const MAZDescription::PartType*, const char*, const char*>;

class MAZSimplifiedTest : public TinyMAZSet {
public:
    // An adult female in the casual outfit with a blond long hair; her own
    // clothes are the same, her naked look the base model's.
    StoredAppearance Zeb(const std::vector<Part>& wearing = {}) const
    {
        StoredAppearance zeb;
        MAZDescription everyday = Look("adult", "female",
                                       { { &MAZDescription::LeftEyeType, "eye_green", "" },
                                         { &MAZDescription::RightEyeType, "eye_green", "" },
                                         { &MAZDescription::SkinType, "skin_dark", "" },
                                         { &MAZDescription::HairType, "hair_long", "hair_blond" },
                                         { &MAZDescription::HeadType, "defaulthead", "head_plain" },
                                         { &MAZDescription::TorsoType, "tee", "torso_blue" },
                                         { &MAZDescription::LegsType, "jeans", "legs_blue" },
                                         { &MAZDescription::FeetType, "sneakers", "feet_white" } });
        zeb.SetMAZDescription(everyday, MAZDescription::UserSelectableOutfit);
        for (const auto& [type, part, color] : wearing)
            everyday.SetPart(*type, Symbol(part), Symbol(color));
        zeb.SetMAZDescription(everyday, MAZDescription::Default);
        zeb.SetMAZDescription(m_Factory.GetOutfit(Symbol("adult_female"), Symbol("naked")), MAZDescription::Naked);
        return zeb;
    }
};

TEST_F(MAZSimplifiedTest, ANewRandomZebIsAnAdultInAPickableOutfitWithShopParts)
{
    Load();
    std::set<std::string> sexes;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        // Spread out: the first draws of nearby seeds are alike.
        Random::Seed(seed * 2654435761u);
        const MAZEditor_Simplified editor(&m_Factory, 0);
        EXPECT_EQ(editor.GetAge(), MAZDescription::AgeAdult);
        sexes.insert(editor.GetSex().c_str());
        if (editor.GetSex() != MAZDescription::SexFemale)
            continue;
        const MAZDescription look = editor.GetDescription(MAZDescription::Default);
        // Casual is the only outfit that is random-pickable without an event.
        EXPECT_EQ(look.GetPartAndColor(MAZDescription::TorsoType), (ColoredPartData{ Symbol("tee"), Symbol("torso_blue") }));
        EXPECT_EQ(look.m_Feet, Symbol("sneakers"));
        // Eyes, skin and hair from items of the appearance shop with neither
        // level nor event: never the green eye or the red bob.
        EXPECT_EQ(look.m_LeftEye, Symbol("eye_brown"));
        EXPECT_EQ(look.m_RightEye, Symbol("eye_brown"));
        EXPECT_NE(int(look.m_Skin), 0);
        EXPECT_NE(int(look.m_Hair), 0);
        EXPECT_NE(look.m_HairColor, Symbol("hair_red"));
        EXPECT_EQ(editor.GetDescription(MAZDescription::Naked).m_Torso, Symbol("none"));
    }
    EXPECT_EQ(sexes, (std::set<std::string>{ "female", "male" }));
}

TEST_F(MAZSimplifiedTest, OutfitsReplaceWhatTheyNameAndKeepTheRest)
{
    ShipParts("maz_alien", "adult_female",
              { ExtraPart{ "Torso", "uniform_top", { "torso_grey" } }, ExtraPart{ "Legs", "uniform_pants", { "legs_grey" } },
                ExtraPart{ "Feet", "boots", { "feet_black" } }, ExtraPart{ "Torso", "mascot_suit", {}, 0, 0, false },
                ExtraPart{ "Head", "head_round", { "head_tan" } } });
    Load();
    struct Case {
        const char* what;
        std::vector<Part> wearing;
        std::vector<Part> outfit;
        std::vector<Part> expected;
    };
    const Case cases[] = {
        { "a work outfit of torso, legs and feet",
          {},
          { { &MAZDescription::TorsoType, "uniform_top", "torso_grey" },
            { &MAZDescription::LegsType, "uniform_pants", "legs_grey" },
            { &MAZDescription::FeetType, "boots", "feet_black" } },
          { { &MAZDescription::TorsoType, "uniform_top", "torso_grey" },
            { &MAZDescription::HairType, "hair_long", "hair_blond" },
            { &MAZDescription::HeadType, "defaulthead", "head_plain" },
            { &MAZDescription::LeftEyeType, "eye_green", "" } } },
        // Over a costume, what the outfit leaves comes from the own clothes.
        { "a top over a costume",
          { { &MAZDescription::TorsoType, "mascot_suit", "" }, { &MAZDescription::LegsType, "none", "" } },
          { { &MAZDescription::TorsoType, "uniform_top", "torso_grey" } },
          { { &MAZDescription::TorsoType, "uniform_top", "torso_grey" },
            { &MAZDescription::LegsType, "jeans", "legs_blue" } } },
        { "a top over everyday legs",
          { { &MAZDescription::LegsType, "uniform_pants", "legs_grey" } },
          { { &MAZDescription::TorsoType, "uniform_top", "torso_grey" } },
          { { &MAZDescription::LegsType, "uniform_pants", "legs_grey" } } },
        // A head-replacing effect brings the default head.
        { "an effect over the head",
          { { &MAZDescription::HeadType, "head_round", "head_tan" } },
          { { &MAZDescription::HeadType, "head_round", "head_tan" }, { &MAZDescription::FxType, "freckles", "fx_brown" } },
          { { &MAZDescription::HeadType, "defaulthead", "head_plain" }, { &MAZDescription::FxType, "freckles", "fx_brown" } } },
        // Parts no item has give no entry: the rest of the Zeb stays.
        { "an unknown outfit part",
          {},
          { { &MAZDescription::TorsoType, "cape", "" } },
          { { &MAZDescription::TorsoType, "tee", "torso_blue" } } },
    };
    for (const Case& c : cases) {
        MAZEditor_Simplified editor(&m_Factory, Zeb(c.wearing), 0);
        MAZDescription outfit = Look("adult", "female", {});
        for (const auto& [type, part, color] : c.outfit)
            outfit.SetPart(*type, Symbol(part), Symbol(color));
        editor.ApplyOutfit(outfit);
        const MAZDescription worn = editor.GetDescription(MAZDescription::Default);
        for (const auto& [type, part, color] : c.expected)
            EXPECT_EQ(worn.GetPartAndColor(*type), (ColoredPartData{ Symbol(part), Symbol(color) }))
                << c.what << ": " << type->m_Name;
    }
}

TEST_F(MAZSimplifiedTest, NakedIsTheNakedOutfitOverTheOwnHeadAndHair)
{
    Load();
    const MAZEditor_Simplified editor(&m_Factory, Zeb(), 0);
    const MAZDescription naked = editor.GetDescription(MAZDescription::Naked);
    EXPECT_EQ(naked.m_Type, MAZDescription::Naked);
    EXPECT_EQ(naked.m_Torso, Symbol("none"));
    EXPECT_EQ(naked.m_Legs, Symbol("none"));
    EXPECT_EQ(naked.m_Feet, Symbol("none"));
    EXPECT_EQ(naked.GetPartAndColor(MAZDescription::HairType), (ColoredPartData{ Symbol("hair_long"), Symbol("hair_blond") }));
    EXPECT_EQ(naked.m_Head, Symbol("defaulthead"));
}

TEST_F(MAZSimplifiedTest, AChangeOfAgeKeepsTheSkinAndTheHairColour)
{
    ShipParts("maz_alien", "tween_female",
              { ExtraPart{ "Skin", "skin_dark", {} }, ExtraPart{ "Hair", "hair_pony", { "hair_blond" } } });
    Load();
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Random::Seed(seed);
        MAZEditor_Simplified editor(&m_Factory, Zeb(), 0);
        editor.ChangeAge(MAZDescription::AgeTween);
        StoredAppearance saved;
        editor.SaveIntoZeb(saved);
        const MAZDescription look = saved.GetMAZDescription(MAZDescription::Default);
        EXPECT_EQ(look.m_Age, MAZDescription::AgeTween);
        EXPECT_EQ(look.m_Skin, Symbol("skin_dark"));
        // The tween has no long hair: the pony tail in the old colour.
        EXPECT_EQ(look.GetPartAndColor(MAZDescription::HairType), (ColoredPartData{ Symbol("hair_pony"), Symbol("hair_blond") }));
        // Dressed in one of the tween's outfits without a bare part.
        EXPECT_EQ(look.GetPartAndColor(MAZDescription::TorsoType), (ColoredPartData{ Symbol("tee"), Symbol("torso_green") }));
        EXPECT_EQ(look.m_Feet, Symbol("sandals"));
    }
}

TEST_F(MAZSimplifiedTest, SavingWritesFourRecordsWithTheEditorsAgeAndSex)
{
    Load();
    StoredAppearance zeb = Zeb();
    MAZEditor_Simplified editor(&m_Factory, zeb, 0);
    editor.ApplyOutfit(Look("adult", "female", { { &MAZDescription::TorsoType, "jacket", "torso_black" } }));
    StoredAppearance saved;
    editor.SaveIntoZeb(saved);
    ASSERT_EQ(saved.m_Records.size(), 4u);
    for (const auto& [kind, record] : saved.m_Records) {
        EXPECT_EQ(record.m_Age, MAZDescription::AgeAdult) << kind;
        EXPECT_EQ(record.m_Sex, MAZDescription::SexFemale) << kind;
    }
    EXPECT_EQ(saved.GetMAZDescription(MAZDescription::Default).m_Torso, Symbol("jacket"));
    // The own clothes follow what the Zeb wears.
    EXPECT_EQ(saved.GetMAZDescription(MAZDescription::UserSelectableOutfit).m_Torso, Symbol("jacket"));
    EXPECT_EQ(saved.GetMAZDescription(MAZDescription::Naked).m_Type, MAZDescription::Naked);
    EXPECT_EQ(int(saved.GetMAZDescription(MAZDescription::Work).m_Torso), 0);
}

TEST_F(MAZSimplifiedTest, WithoutARandomOutfitTheZebKeepsTheDefaultRecord)
{
    // Every outfit of the adult male names a bare part or waits for an event.
    ShipParts("maz_alien", "adult_male",
              { ExtraPart{ "Torso", "tee", {} }, ExtraPart{ "Torso", "none", {}, 0, 0, false },
                ExtraPart{ "Skin", "skin_light", {} } });
    const MAZDescription male = Look("adult", "male", { { &MAZDescription::TorsoType, "tee", "" } });
    MAZDescription bare = Look("adult", "male", { { &MAZDescription::TorsoType, "none", "" } });
    ShipOutfits("maz_male_outfits", { Outfit(bare, "beach", true, true), Outfit(male, "gala", true, true, "EVENT_GALA") });
    Load();
    MAZEditor_Simplified editor(&m_Factory, Look("adult", "male", {}), 0);
    EXPECT_EQ(int(editor.GetRandomOutfit(MAZEditor_Simplified::kRandomOutfitFilter).m_DescId), 0);
    // A change of age then dresses in nothing new and keeps the skin.
    editor.ChangeAge(MAZDescription::AgeAdult);
    EXPECT_EQ(editor.GetPartMap(MAZDescription::Default).count(&MAZDescription::TorsoType), 0u);
    EXPECT_EQ(editor.GetDescription(MAZDescription::Default).m_Skin, Symbol("skin_light"));
}

} // namespace
} // namespace qf::app
