// Tests of the character-creation screen's editor over the tiny appearance
// set: the items an edit step changed, the paid-part question, the effect
// a new head takes off and the first valid item.
#include "maz/MAZEditorUI.h"

#include "maz/MAZEditorTestSupport.h"

namespace qf::app {
namespace {

using test::ExtraPart;
using test::QuestionBoxes;
using test::TinyMAZSet;

// Drives the screen's editor through single edit steps against the copied appearance set. A test
// loads the factory, opens an editor whose cached record equals its current one, changes parts and
// then checks which differences the editor reports or acts on. Extra parts have to be shipped
// before Load, and a QuestionBoxes has to exist before a question can be recorded. Prices and list
// order come from the set's data files, so changing those files can change the expected values
// here.
class MAZEditorUITest : public TinyMAZSet {
public:
    // An editor showing the record, whose edit step starts there.
    std::unique_ptr<MAZEditorUI> EditorAt(const MAZDescription& record)
    {
        auto editor = std::make_unique<MAZEditorUI>(m_Factory);
        editor->ReplaceMAZDescription(record);
        // Caches what the editor holds after the replacement, not the argument, so an adjustment
        // made while replacing would not show up as a modification.
        editor->SetCachedMAZDescription(editor->GetMAZDescription());
        return editor;
    }
};

TEST_F(MAZEditorUITest, TheModifiedItemsAreThePartsThatDifferFromTheStepsStart)
{
    Load();
    const std::unique_ptr<MAZEditorUI> editor =
        EditorAt(Look("adult", "female", { { &MAZDescription::HairType, "hair_bob", "hair_brown" } }));
    // The cached and current records are equal here, which gives the empty map that the two
    // changes below are measured against.
    EXPECT_TRUE(editor->GetModifiedItems().empty());
    editor->SetPartColor(MAZDescription::HairType, Symbol("hair_red"));
    // The legs started without a part, so "none" differs from the cached record although neither
    // shows anything.
    editor->SetPart(MAZDescription::LegsType, Symbol("none"));
    const MAZEditorUI::ItemMap modified = editor->GetModifiedItems();
    ASSERT_EQ(modified.size(), 2u);
    const auto hair = modified.find(&MAZDescription::HairType);
    ASSERT_NE(hair, modified.end());
    ASSERT_NE(hair->second, nullptr);
    EXPECT_EQ(hair->second->m_Color, Symbol("hair_red"));
    // The map is ordered by the part types' table index, and hair comes before legs.
    EXPECT_EQ(modified.begin()->first, &MAZDescription::HairType);
    ASSERT_NE(modified.find(&MAZDescription::LegsType), modified.end());
    // "none" is a listed item of its own, so the entry is not null; null is left for a part with
    // no name.
    ASSERT_NE(modified.at(&MAZDescription::LegsType), nullptr);
    EXPECT_EQ(modified.at(&MAZDescription::LegsType)->m_Name, Symbol("none"));
}

TEST_F(MAZEditorUITest, OnlyThrowingAwayAPaidPartAsksAndNoRunsTheRejection)
{
    Load();
    struct Case {
        const char* what;
        const char* fromHair;
        const char* fromColor;
        const char* toHair;
        bool asks;
    };
    const Case cases[] = {
        // The brown bob costs 40 Zebcoins and a lifestyle point.
        { "a paid hair replaced", "hair_bob", "hair_brown", "hair_long", true },
        { "a paid hair kept", "hair_bob", "hair_brown", "hair_bob", false },
        // The long hair's price is lifestyle points only: paid too.
        { "a lifestyle-point hair replaced", "hair_long", "hair_blond", "hair_bob", true },
    };
    for (const Case& c : cases) {
        // Made anew for each case: its destructor deregisters it, so the next case starts with no
        // questions.
        QuestionBoxes boxes;
        const std::unique_ptr<MAZEditorUI> editor =
            EditorAt(Look("adult", "female", { { &MAZDescription::HairType, c.fromHair, c.fromColor } }));
        // Setting the bob again in the second case leaves no difference to the cached record, so
        // no price is looked up.
        editor->SetPart(MAZDescription::HairType, Symbol(c.toHair));
        int rejections = 0;
        editor->ConfirmModifications(Symbol("STRING_MAZ_TITLE"), [&rejections]() { ++rejections; });
        ASSERT_EQ(boxes.m_Questions.size(), c.asks ? 1u : 0u) << c.what;
        if (!c.asks)
            continue;
        EXPECT_EQ(boxes.m_Questions[0].m_Title, Symbol("STRING_MAZ_TITLE"));
        EXPECT_EQ(boxes.m_Questions[0].m_Body, Symbol("STRING_MAZ_CONFIRM_PAID_PART_SWAP"));
        EXPECT_EQ(boxes.m_Questions[0].m_YesSound, Symbol("SOUND_UI_MAZ_ACCEPTZEBYES"));
        EXPECT_EQ(boxes.m_Questions[0].m_NoSound, Symbol("SOUND_UI_MAZ_ACCEPTZEBNO"));
        // The editor passes a null "yes" handler, so this answer changes nothing. The question
        // stays recorded, and the "no" below answers the same one.
        boxes.AnswerLast(true);
        EXPECT_EQ(rejections, 0) << c.what;
        boxes.AnswerLast(false);
        EXPECT_EQ(rejections, 1) << c.what;
    }

    // A free torso replaced asks nothing, and two paid parts ask once.
    QuestionBoxes boxes;
    const std::unique_ptr<MAZEditorUI> editor =
        EditorAt(Look("adult", "female",
                      { { &MAZDescription::HairType, "hair_bob", "hair_brown" },
                        { &MAZDescription::TorsoType, "tee", "torso_white" },
                        { &MAZDescription::LegsType, "jeans", "legs_blue" } }));
    // Only the colour differs, which is enough to count as a replaced part. The white tee costs
    // nothing, so the loop goes on and ends without a question.
    editor->SetPartColor(MAZDescription::TorsoType, Symbol("torso_blue"));
    editor->ConfirmModifications(Symbol("STRING_MAZ_TITLE"), nullptr);
    EXPECT_TRUE(boxes.m_Questions.empty());
    // Hair and torso now both differ from the step's start. The brown bob had a price, and the
    // editor returns after its first question, so the count is 1 even with several changes.
    editor->SetPart(MAZDescription::HairType, Symbol("hair_long"));
    editor->SetPart(MAZDescription::TorsoType, Symbol("jacket"));
    // A null rejection is allowed: the "no" handler checks it before calling.
    editor->ConfirmModifications(Symbol("STRING_MAZ_TITLE"), nullptr);
    EXPECT_EQ(boxes.m_Questions.size(), 1u);
}

TEST_F(MAZEditorUITest, ANewHeadTakesOffAHeadReplacingEffect)
{
    // Adds a second head to switch to, a "none" effect to fall back on and an effect that covers
    // the torso. It has to come before Load, which reads the files.
    ShipParts("maz_alien", "adult_female",
              { ExtraPart{ "Head", "head_round", { "head_tan" } },
                ExtraPart{ "Fx", "none", {} },
                ExtraPart{ "Fx", "tattoo", { "fx_ink" }, 0, 0, true, "SHOP_MAZ", "Torso" } });
    Load();
    struct Case {
        const char* fx;
        const char* fxColor;
        const char* newHead;
        const char* fxAfter;
    };
    const Case cases[] = {
        { "freckles", "fx_brown", "head_round", "none" },
        // The default head keeps the effect, and so does an effect that
        // covers another part.
        { "freckles", "fx_brown", "defaulthead", "freckles" },
        { "tattoo", "fx_ink", "head_round", "tattoo" },
    };
    for (const Case& c : cases) {
        const std::unique_ptr<MAZEditorUI> editor =
            EditorAt(Look("adult", "female",
                          { { &MAZDescription::HeadType, "defaulthead", "head_plain" },
                            { &MAZDescription::FxType, c.fx, c.fxColor } }));
        // The second case sets the head the record already has, so the head is not among the
        // modified items and the effect is left alone. In the third the head does change, but the
        // tattoo's type is Torso, not Head.
        editor->SetPart(MAZDescription::HeadType, Symbol(c.newHead));
        editor->ClearHeadFxIfNeeded();
        EXPECT_EQ(editor->GetMAZDescription().m_Fx, Symbol(c.fxAfter)) << c.fx << " " << c.newHead;
    }
}

TEST_F(MAZEditorUITest, TheFirstValidItemSkipsWhatRandomDressingMayNotPick)
{
    Load();
    const std::unique_ptr<MAZEditorUI> editor =
        EditorAt(Look("adult", "female", { { &MAZDescription::TorsoType, "none", "" },
                                           { &MAZDescription::HairType, "hair_long", "hair_blond" } }));
    // The bare torso is a listed item too, but it is passed over, and the tee in white is the
    // first one that may be picked.
    editor->SelectFirstValidItem(MAZDescription::TorsoType);
    EXPECT_EQ(editor->GetMAZDescription().GetPartAndColor(MAZDescription::TorsoType),
              (ColoredPartData{ Symbol("tee"), Symbol("torso_white") }));
    // The search starts at the head of the list, not at the current part: from the blond long hair
    // it goes back to the brown bob.
    editor->SelectFirstValidItem(MAZDescription::HairType);
    EXPECT_EQ(editor->GetMAZDescription().GetPartAndColor(MAZDescription::HairType),
              (ColoredPartData{ Symbol("hair_bob"), Symbol("hair_brown") }));
}

TEST_F(MAZEditorUITest, TheShopsOutfitsWaitForTheirEvent)
{
    Load();
    MAZEditorUI editor(m_Factory);
    // The query reads the fixture's event set at each call, so the insert below takes effect
    // without setting it again.
    editor.SetTriggerQuery(Triggers());
    vnstl::vector<MAZDescription> outfits;
    editor.GetOutfits(Symbol("adult_female"), outfits, Symbol("SHOP_MAZ"), MAZDescription::Default);
    ASSERT_EQ(outfits.size(), 1u);
    EXPECT_EQ(outfits[0].m_DescId, Symbol("casual"));
    m_Triggered.insert("EVENT_MAZ_PARTY");
    // Emptied so that the count below belongs to the second call alone.
    outfits.clear();
    editor.GetOutfits(Symbol("adult_female"), outfits, Symbol("SHOP_MAZ"), MAZDescription::Default);
    EXPECT_EQ(outfits.size(), 2u);
}

} // namespace
} // namespace qf::app
