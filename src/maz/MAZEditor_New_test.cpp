// Tests of the existing-Zeb appearance editor over the tiny appearance set:
// the pending records and what the picks cost, the paid-part question, the
// costume and effect rules, and picks that outlive a content update.
#include "maz/MAZEditor_New.h"

#include "maz/MAZEditorTestSupport.h"

#include <algorithm>
#include <vector>

namespace qf::app {
namespace {

using test::ExtraPart;
using test::QuestionBoxes;
using test::StoredAppearance;
using test::TinyMAZSet;

using Part = std::tuple<const MAZDescription::PartType*, const char*, const char*>;

// Fixture for the editor tests. Each test calls Load() before Zeb(), since Zeb() takes the casual
// and naked outfits from the factory; parts added with ShipParts go in before that Load().
class MAZEditorNewTest : public TinyMAZSet {
public:
    // An adult female with a brown bob, a white tee, jeans and sneakers, her
    // own clothes the casual outfit, the naked outfit bare.
    StoredAppearance Zeb(std::initializer_list<Part> wearing = {})
    {
        // Builds the four records so that they can be told apart: Default and Work share the
        // everyday look with the brown bob, the own clothes have long blond hair, and the naked
        // record comes straight from the factory.
        StoredAppearance zeb;
        MAZDescription everyday = Look("adult", "female",
                                       { { &MAZDescription::LeftEyeType, "eye_brown", "" },
                                         { &MAZDescription::RightEyeType, "eye_brown", "" },
                                         { &MAZDescription::SkinType, "skin_light", "" },
                                         { &MAZDescription::HairType, "hair_bob", "hair_brown" },
                                         { &MAZDescription::HeadType, "defaulthead", "head_plain" },
                                         { &MAZDescription::TorsoType, "tee", "torso_white" },
                                         { &MAZDescription::LegsType, "jeans", "legs_blue" },
                                         { &MAZDescription::FeetType, "sneakers", "feet_white" } });
        // The overrides go in before the look is stored twice, so they reach both Default and Work
        // but neither the own clothes nor the naked record. An empty part id leaves that slot
        // without a part.
        for (const auto& [type, part, color] : wearing)
            everyday.SetPart(*type, Symbol(part), Symbol(color));
        zeb.SetMAZDescription(everyday, MAZDescription::Default);
        MAZDescription own = m_Factory.GetOutfit(Symbol("adult_female"), Symbol("casual"));
        // Hair that differs from the everyday bob lets a test see which record a part was taken
        // from.
        own.Overlay(Look("adult", "female", { { &MAZDescription::HairType, "hair_long", "hair_blond" } }));
        zeb.SetMAZDescription(own, MAZDescription::UserSelectableOutfit);
        zeb.SetMAZDescription(m_Factory.GetOutfit(Symbol("adult_female"), Symbol("naked")), MAZDescription::Naked);
        zeb.SetMAZDescription(everyday, MAZDescription::Work);
        return zeb;
    }

    // Looks an item up as the editor does, by the base model of its Default record, so the editor
    // must already be editing a Zeb.
    const MAZItem* Item(const MAZEditor_New& editor, const MAZDescription::PartType& type, const char* part,
                        const char* color)
    {
        const MAZItem* item = editor.FindItem(type, Symbol(part), Symbol(color));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A missing item is reported and null is still returned, which ApplyItem
        // would take as clearing the part.
        EXPECT_NE(item, nullptr) << part;
        return item;
    }
};

// Runs each row on a fresh Zeb and editor, so no pick carries over, and compares the modified flag
// and price with the row's values. The last block looks at the two-eye pick more closely.
TEST_F(MAZEditorNewTest, ThePriceOfThePicksCountsEachItemOnceInOneCurrency)
{
    ShipParts("maz_alien", "adult_female", { ExtraPart{ "Eye", "eye_violet", {}, 30, 0 } });
    Load();
    // The picks are applied in the order listed. In the expected price the first number is
    // Zebcoins and the second lifestyle points.
    struct Case {
        const char* what;
        std::vector<Part> picks;
        bool modified;
        CurrencyValue price;
    };
    // A pick equal to the snapshot is no modification and costs nothing. A later pick of the same
    // part type replaces the earlier one, so the hair picked twice costs 1 point, not 2 + 1 = 3.
    // Different part types add up per currency: hair and jacket give 120 Zebcoins and 2 points.
    const Case cases[] = {
        { "nothing", {}, false, CurrencyValue::Free },
        { "the same hair", { { &MAZDescription::HairType, "hair_bob", "hair_brown" } }, false, CurrencyValue::Free },
        { "the long hair (2 lifestyle points)", { { &MAZDescription::HairType, "hair_long", "hair_blond" } }, true,
          { 0, 2, 0 } },
        // 150 Zebcoins and a lifestyle point: paid in lifestyle points only.
        { "the black bob", { { &MAZDescription::HairType, "hair_bob", "hair_black" } }, true, { 0, 1, 0 } },
        { "a violet eye (30 Zebcoins), both eyes", { { &MAZDescription::LeftEyeType, "eye_violet", "" } }, true,
          { 30, 0, 0 } },
        // A negative price counts as nothing; the jacket's is modified to 120.
        { "glasses", { { &MAZDescription::AccessoryType, "glasses", "" } }, true, CurrencyValue::Free },
        { "the jacket", { { &MAZDescription::TorsoType, "jacket", "torso_black" } }, true, { 120, 0, 0 } },
        { "the hair twice", { { &MAZDescription::HairType, "hair_long", "hair_blond" },
                              { &MAZDescription::HairType, "hair_bob", "hair_black" } },
          true, { 0, 1, 0 } },
        { "hair and jacket", { { &MAZDescription::HairType, "hair_long", "hair_blond" },
                               { &MAZDescription::TorsoType, "jacket", "torso_black" } },
          true, { 120, 2, 0 } },
    };
    for (const Case& c : cases) {
        const StoredAppearance zeb = Zeb();
        MAZEditor_New editor(m_Factory);
        editor.StartEditingDescription(zeb);
        // Starting to edit makes the snapshots equal to the pending records, so any modification
        // seen later comes from the picks.
        EXPECT_FALSE(editor.HasModifications()) << c.what;
        for (const auto& [type, part, color] : c.picks)
            editor.ApplyItem(*type, Item(editor, *type, part, color));
        EXPECT_EQ(editor.HasModifications(), c.modified) << c.what;
        EXPECT_EQ(editor.GetPriceOfAppliedItems(), c.price) << c.what;
    }

    MAZEditor_New editor(m_Factory);
    editor.StartEditingDescription(Zeb());
    editor.ApplyItem(MAZDescription::LeftEyeType, Item(editor, MAZDescription::LeftEyeType, "eye_violet", ""));
    EXPECT_EQ(editor.GetMAZDescription().m_LeftEye, Symbol("eye_violet"));
    EXPECT_EQ(editor.GetMAZDescription().m_RightEye, Symbol("eye_violet"));
    // One eye pick is held as two entries, one for each side, yet both name the same item. That is
    // why the table expects 30 Zebcoins and not 60.
    EXPECT_EQ(editor.GetAppliedItems(MAZDescription::Default).size(), 2u);
}

// The shops add the picks of every kind into one list: each kind's picks
// follow what the list already holds, as the map of that kind orders them.
TEST_F(MAZEditorNewTest, AppendedPicksFollowTheListedOnesInPartTypeOrder)
{
    Load();
    MAZEditor_New editor(m_Factory);
    editor.StartEditingDescription(Zeb());
    // The torso is picked before the hair, so the order of picking is not what the comparison with
    // the map relies on.
    editor.ApplyPart(MAZDescription::TorsoType, Symbol("tee"), Symbol("torso_blue"));
    editor.ApplyPart(MAZDescription::HairType, Symbol("hair_long"), Symbol("hair_blond"));
    const MAZEditor_New::ItemMap applied = editor.GetAppliedItems(MAZDescription::Default);
    ASSERT_EQ(applied.size(), 2u);
    // A list that already holds an entry, here a marker without an item, shows that appending
    // neither clears nor re-sorts what the caller gathered before.
    std::vector<MAZEditor_New::AppliedItem> listed = { { &MAZDescription::SkinType, nullptr } };
    editor.AppendAppliedItems(MAZDescription::Default, listed);
    // One marker plus two picks. This must be fatal: the std::equal below is given no end for the
    // second range and would read past a shorter list.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.front().first, &MAZDescription::SkinType);
    EXPECT_TRUE(std::equal(applied.begin(), applied.end(), listed.begin() + 1,
                           [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }));
}

// Follows picks by id through the fallback to the own clothes, the ignored age pick and the copy,
// while a counter shows when the change handler is told.
TEST_F(MAZEditorNewTest, PartsByIdFallBackToTheOwnClothesAndAgesAreNeverPicked)
{
    Load();
    MAZEditor_New editor(m_Factory);
    int changes = 0;
    editor.SetDescriptionChangedHandler([&changes](MAZEditor_New&) { ++changes; });
    // Without a hair of her own everyday look, the own clothes keep theirs.
    editor.StartEditingDescription(Zeb({ { &MAZDescription::HairType, "", "" } }));
    // Starting to edit tells the handler once, so the counts below begin at 1.
    EXPECT_EQ(changes, 1);
    // There is no item for this hair, so the pick becomes the own clothes' long blond hair. The
    // everyday hair was emptied above, so that value can only have come from the own clothes.
    editor.ApplyPart(MAZDescription::HairType, Symbol("mohawk"), Symbol("hair_green"));
    EXPECT_EQ(editor.GetMAZDescription().GetPartAndColor(MAZDescription::HairType),
              (ColoredPartData{ Symbol("hair_long"), Symbol("hair_blond") }));
    EXPECT_EQ(changes, 2);
    editor.ApplyPart(MAZDescription::AgeType, Symbol("tween"), Symbol());
    EXPECT_EQ(editor.GetMAZDescription().m_Age, Symbol("adult"));
    // An age pick leaves the record alone and does not call the handler either.
    EXPECT_EQ(changes, 2);
    // A known part in an unknown colour takes the part's first colour.
    editor.ApplyPart(MAZDescription::TorsoType, Symbol("tee"), Symbol("torso_pink"));
    EXPECT_EQ(editor.GetMAZDescription().m_TorsoColor, Symbol("torso_white"));

    // A copy keeps the picks but not the handler.
    MAZEditor_New copy(editor);
    copy.ApplyPart(MAZDescription::TorsoType, Symbol("tee"), Symbol("torso_blue"));
    // The copy's torso pick rebuilds its record from snapshot and picks; the long hair is still
    // there, so the earlier pick was copied along.
    EXPECT_EQ(copy.GetMAZDescription().m_Hair, Symbol("hair_long"));
    // Still 2: the copy has no handler, and the pink pick before it ended on the white tee already
    // worn, so nothing changed that the handler had to hear of.
    EXPECT_EQ(changes, 2);
}

// Applies an outfit that names an effect but no head, so the default head seen afterwards comes
// from the editor's effect rule and not from a pick.
TEST_F(MAZEditorNewTest, AHeadReplacingEffectBringsTheDefaultHeadInEveryKind)
{
    // The look needs a valid head other than the default one. With the fixture's usual head, the
    // check for Default and Work would hold even if the effect changed nothing.
    ShipParts("maz_alien", "adult_female", { ExtraPart{ "Head", "head_round", { "head_tan" } } });
    Load();
    // (The own clothes then take the everyday look's valid parts again, its
    // head included, so they are left out here.)
    for (const MAZDescription::Type kind : { MAZDescription::Default, MAZDescription::Naked, MAZDescription::Work }) {
        MAZEditor_New editor(m_Factory);
        editor.StartEditingDescription(Zeb({ { &MAZDescription::HeadType, "head_round", "head_tan" } }));
        MAZDescription outfit = Look("adult", "female", { { &MAZDescription::FxType, "freckles", "fx_brown" } });
        editor.ApplyOutfit(outfit, kind);
        EXPECT_EQ(editor.GetMAZDescription(kind).m_Fx, Symbol("freckles")) << kind;
        EXPECT_EQ(editor.GetMAZDescription(kind).m_Head, Symbol("defaulthead")) << kind;
    }
}

// Compares a pick over a costume in the Default record, which is rebuilt on the own clothes, with
// one in the naked record, where bare parts are normal and stay.
TEST_F(MAZEditorNewTest, APickOverACostumeStartsFromTheOwnClothesExceptWhenNaked)
{
    Load();
    // The bare torso and legs are no player's choice: worn, they are a costume.
    const StoredAppearance zeb = Zeb({ { &MAZDescription::TorsoType, "none", "" },
                                       { &MAZDescription::LegsType, "none", "" },
                                       { &MAZDescription::AccessoryType, "glasses", "" } });
    MAZEditor_New editor(m_Factory);
    editor.StartEditingDescription(zeb);
    // These sneakers are already worn, so the pick changes nothing and the costume is left in
    // place.
    editor.ApplyPart(MAZDescription::FeetType, Symbol("sneakers"), Symbol("feet_white"));
    EXPECT_FALSE(editor.HasModifications(MAZDescription::Default));
    editor.ApplyPart(MAZDescription::TorsoType, Symbol("tee"), Symbol("torso_white"));
    const MAZDescription& worn = editor.GetMAZDescription();
    EXPECT_EQ(worn.GetPartAndColor(MAZDescription::TorsoType), (ColoredPartData{ Symbol("tee"), Symbol("torso_white") }));
    // The rest comes from the own clothes, not the costume.
    EXPECT_EQ(worn.GetPartAndColor(MAZDescription::LegsType), (ColoredPartData{ Symbol("jeans"), Symbol("legs_blue") }));
    // Hair and glasses stay as in the everyday look: the own clothes would have brought the long
    // hair. The legs differ because the costume left them bare.
    EXPECT_EQ(worn.m_Hair, Symbol("hair_bob"));
    EXPECT_EQ(worn.m_Accessory, Symbol("glasses"));

    // The naked record replaces its bare torso with the tee and keeps the rest.
    editor.ApplyOutfit(Look("adult", "female", { { &MAZDescription::TorsoType, "tee", "torso_blue" } }),
                       MAZDescription::Naked);
    const MAZDescription& naked = editor.GetMAZDescription(MAZDescription::Naked);
    EXPECT_EQ(naked.m_Torso, Symbol("tee"));
    // Had the naked record been rebuilt on the own clothes too, jeans and long hair would show up
    // here; the legs stay bare and the hair symbol stays empty.
    EXPECT_EQ(naked.m_Legs, Symbol("none"));
    EXPECT_EQ(int(naked.m_Hair), 0);
}

// First checks when the question appears, with a fresh editor per row, then follows one editor
// through a no, a second question answered yes, and a call that no longer asks.
TEST_F(MAZEditorNewTest, ThePaidPartQuestionAsksOncePerKindAndNoRestoresTheSnapshot)
{
    Load();
    QuestionBoxes boxes;
    struct Case {
        const char* what;
        Part pick;
        const char* shop;
        bool asks;
    };
    const Case cases[] = {
        { "a free torso replaced", { &MAZDescription::TorsoType, "tee", "torso_blue" }, "", false },
        { "the paid bob replaced", { &MAZDescription::HairType, "hair_long", "hair_blond" }, "", true },
        // The shop that sold the bob does not ask about it.
        { "the bob replaced in its own shop", { &MAZDescription::HairType, "hair_long", "hair_blond" }, "SHOP_MAZ",
          false },
    };
    for (const Case& c : cases) {
        // The boxes are shared by all rows, so the list is emptied to let the count below cover
        // this row alone.
        boxes.m_Questions.clear();
        MAZEditor_New editor(m_Factory);
        editor.StartEditingDescription(Zeb());
        const auto& [type, part, color] = c.pick;
        editor.ApplyPart(*type, Symbol(part), Symbol(color));
        EXPECT_EQ(editor.ConfirmModifications(MAZDescription::Default, Symbol(c.shop), Symbol("STRING_MAZ_TITLE"), {}),
                  c.asks)
            << c.what;
        EXPECT_EQ(boxes.m_Questions.size(), c.asks ? 1u : 0u) << c.what;
    }

    MAZEditor_New editor(m_Factory);
    editor.StartEditingDescription(Zeb());
    editor.ApplyPart(MAZDescription::HairType, Symbol("hair_long"), Symbol("hair_blond"));
    int rejections = 0;
    boxes.m_Questions.clear();
    // Fatal on failure, because the answer given below needs a box that was really shown.
    ASSERT_TRUE(editor.ConfirmModifications(MAZDescription::Default, Symbol(), Symbol("STRING_MAZ_TITLE"),
                                            [&]() {
                                                // The snapshot is back before the caller hears.
                                                EXPECT_FALSE(editor.HasModifications());
                                                ++rejections;
                                            }));
    boxes.AnswerLast(false);
    EXPECT_EQ(rejections, 1);
    EXPECT_EQ(editor.GetMAZDescription().m_Hair, Symbol("hair_bob"));

    // A no does not confirm the kind, so the same pick brings the question up again.
    editor.ApplyPart(MAZDescription::HairType, Symbol("hair_long"), Symbol("hair_blond"));
    ASSERT_TRUE(editor.ConfirmModifications(MAZDescription::Default, Symbol(), Symbol("STRING_MAZ_TITLE"), {}));
    boxes.AnswerLast(true);
    EXPECT_TRUE(editor.IsConfirmed(MAZDescription::Default));
    // Confirmed: no second question.
    EXPECT_FALSE(editor.ConfirmModifications(MAZDescription::Default, Symbol(), Symbol("STRING_MAZ_TITLE"), {}));
    // A yes keeps the pick; only the no above went back to the bob.
    EXPECT_EQ(editor.GetMAZDescription().m_Hair, Symbol("hair_long"));
}

// The boxes and the counter outlive the inner scope while the editor does not, so both answers
// arrive when the editor's alive token has expired.
TEST_F(MAZEditorNewTest, AnAnswerAfterTheEditorHasGoneReachesNothing)
{
    Load();
    QuestionBoxes boxes;
    int rejections = 0;
    {
        MAZEditor_New editor(m_Factory);
        editor.StartEditingDescription(Zeb());
        editor.ApplyPart(MAZDescription::HairType, Symbol("hair_long"), Symbol("hair_blond"));
        ASSERT_TRUE(editor.ConfirmModifications(MAZDescription::Default, Symbol(), Symbol("STRING_MAZ_TITLE"),
                                                [&rejections]() { ++rejections; }));
    }
    // Neither answer may touch the destroyed editor: a no would drop its picks and run the
    // callback, a yes would mark the kind as confirmed.
    boxes.AnswerLast(false);
    boxes.AnswerLast(true);
    EXPECT_EQ(rejections, 0);
}

// Changes two kinds, Default by a pick and Work by an outfit, so that a record stored under the
// wrong kind would be noticed.
TEST_F(MAZEditorNewTest, ApplyingStoresTheFourPendingRecordsAndMakesThemTheSnapshots)
{
    Load();
    StoredAppearance zeb = Zeb();
    MAZEditor_New editor(m_Factory);
    editor.StartEditingDescription(zeb);
    editor.ApplyPart(MAZDescription::HairType, Symbol("hair_long"), Symbol("hair_blond"));
    editor.ApplyOutfit(Look("adult", "female", { { &MAZDescription::TorsoType, "jacket", "torso_black" } }),
                       MAZDescription::Work);
    editor.ApplyModifications(&zeb, MAZEditorBase::kRequireMAZShop);
    // The pending records are now the snapshots and the picks are forgotten, so nothing counts as
    // modified and nothing is left to pay.
    EXPECT_FALSE(editor.HasModifications());
    EXPECT_EQ(editor.GetPriceOfAppliedItems(), CurrencyValue::Free);
    EXPECT_EQ(zeb.GetMAZDescription(MAZDescription::Default).m_Hair, Symbol("hair_long"));
    EXPECT_EQ(zeb.GetMAZDescription(MAZDescription::Work).m_Torso, Symbol("jacket"));
    EXPECT_EQ(zeb.GetMAZDescription(MAZDescription::UserSelectableOutfit).m_Hair, Symbol("hair_long"));

    // Clearing after new picks returns every kind to the snapshots.
    editor.ApplyPart(MAZDescription::HairType, Symbol("hair_bob"), Symbol("hair_black"));
    editor.ClearModifications();
    EXPECT_FALSE(editor.HasModifications());
    // Clearing goes back to the long hair applied above, not to the bob the Zeb had when editing
    // started.
    EXPECT_EQ(editor.GetMAZDescription().m_Hair, Symbol("hair_long"));
}

// Picks are kept as ids, so after the factory rebuilds its items they resolve to the new ones and
// take the new price, here 7 lifestyle points instead of 2.
TEST_F(MAZEditorNewTest, PicksOutliveAContentUpdateAndTakeItsPrices)
{
    Load();
    MAZEditor_New editor(m_Factory);
    editor.StartEditingDescription(Zeb());
    editor.ApplyPart(MAZDescription::HairType, Symbol("hair_long"), Symbol("hair_blond"));
    ASSERT_EQ(editor.GetPriceOfAppliedItems(), (CurrencyValue{ 0, 2, 0 }));
    // The update rebuilds every item while the screen is open.
    ShipRepricing("/published/data/maz_modifications_new.sb", "adult_female", "Hair", "hair_long", 0, 7);
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications_new.sb");
    EXPECT_EQ(editor.GetPriceOfAppliedItems(), (CurrencyValue{ 0, 7, 0 }));
    // Fetched after the update on purpose: item pointers from an earlier map would no longer be
    // valid.
    const MAZEditor_New::ItemMap applied = editor.GetAppliedItems(MAZDescription::Default);
    ASSERT_EQ(applied.size(), 1u);
    // Compares pointers, so the pick has to resolve to the very item the factory holds now.
    EXPECT_EQ(applied.begin()->second, editor.FindItem(MAZDescription::HairType, Symbol("hair_long"), Symbol("hair_blond")));
    // A further pick rebuilds the pending record from the snapshot and all picks, so the hair
    // picked before the update has to resolve again to stay in it.
    editor.ApplyPart(MAZDescription::TorsoType, Symbol("tee"), Symbol("torso_blue"));
    EXPECT_EQ(editor.GetMAZDescription().m_Hair, Symbol("hair_long"));
    EXPECT_EQ(editor.GetMAZDescription().m_TorsoColor, Symbol("torso_blue"));
}

} // namespace
} // namespace qf::app
