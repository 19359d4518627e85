// The character-creation screen's answers for each age and sex, and the
// packing each list gets.
#include "maz/ui/MAZLayerSetup.h"

#include "maz/MAZDescription.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The boxes a pack function gives five equal entries of a 100 × 100 list,
// and the packed size: enough to tell a row from a grid and one cross-side
// action from another.
std::vector<float> PackedBoxes(const IUIList::PackFunction& pack)
{
    // The five entries, 30 wide each, come to 150 in a line, more than the list's 100, so a packer
    // that wraps and one that does not leave the children in different places.
    UIList list(Symbol("LIST"));
    list.SetBox(10.0f, 20.0f, 100.0f, 100.0f, false);
    // The children are also kept here, in the order they were added, so that their positions can
    // be read back after packing.
    std::vector<std::shared_ptr<LayoutWidget>> children;
    for (int i = 0; i < 5; ++i) {
        auto child = std::make_shared<LayoutWidget>();
        child->SetBox(0.0f, 0.0f, 30.0f, 30.0f, false);
        list.AppendChild(child);
        children.push_back(child);
    }
    // Both start at -1 so that the result is well defined, and can be compared, even where a pack
    // function writes neither.
    float width = -1.0f;
    float height = -1.0f;
    pack(list, width, height);
    // The result is twelve numbers: width, height, then left and top for each of the five
    // children. Exact float comparison is fine, since both sides come from the same arithmetic on
    // the same input.
    std::vector<float> boxes { width, height };
    for (const auto& child : children) {
        boxes.push_back(child->GetLeft());
        boxes.push_back(child->GetTop());
    }
    return boxes;
}

// A std::function cannot be compared with another one, so the tests compare what the packers do.
// This is the reference for a row, made by calling the toolkit's packer directly.
std::vector<float> RowBoxes()
{
    return PackedBoxes([](UIList& list, float& w, float& h) { UIList::PackHorizontally(list, w, h, 0); });
}

// The reference for a grid. The last argument is 1 here and 0 for the row, so a packer passing
// another value fails wherever that moves a box or changes the packed size.
std::vector<float> GridBoxes()
{
    return PackedBoxes([](UIList& list, float& w, float& h) { UIList::PackHorizontalGrid(list, w, h, 1); });
}

// One row of the table: the age and sex put in the description, then the expected answers. The
// background scene has no field because it is the same for every row.
struct SetupCase {
    const char* m_Age;
    const char* m_Sex;
    const char* m_Layout;
    const char* m_OutfitItemLayout;
    const char* m_ItemLayout;
    const char* m_Camera;
    const char* m_HairIcon;
    const char* m_OutfitIcon;
    const char* m_PackRoot;
    const char* m_OutfitsBase;
    // True where LIST_HAIR should pack like GridBoxes, false where it should pack like RowBoxes.
    bool m_HairGrid;
};

// Builds a fresh description for each row and checks every answer against it. Toddlers share one
// texture pack root but have an outfit base model for each sex, while the infant row uses one name
// for both.
TEST(MAZLayerSetup, EachAgeAndSexGetsItsLayoutsCameraIconsPacksOutfitNamesAndHairPacking)
{
    const SetupCase cases[] = {
        { "adult", "female", "maz_maingame", "btn_item_store_maz_outfit", "btn_item_store_maz",
          "/published/models/camera_maz.m3g", "hud_icons/maz_category_head.tif", "hud_icons/maz_category_outfit.tif",
          "adult_female", "female", false },
        { "adult", "male", "maz_maingame", "btn_item_store_maz_outfit", "btn_item_store_maz",
          "/published/models/camera_maz.m3g", "hud_icons/maz_category_head.tif", "hud_icons/maz_category_outfit.tif",
          "adult_male", "male", false },
        { "tween", "male", "maz_maingame", "btn_item_store_maz_outfit", "btn_item_store_maz",
          "/published/models/camera_maz_child.m3g", "hud_icons/maz_category_head.tif",
          "hud_icons/maz_category_outfit.tif", "tween_male", "tween_male", true },
        { "toddler", "male", "maz_toddler", "btn_item_store_maz_outfit", "btn_item_store_maz_toddler",
          "/published/models/camera_maz_toddler.m3g", "hud_icons/maz_category_hair.tif",
          "hud_icons/maz_category_outfit.tif", "toddler", "toddler_male", true },
        { "toddler", "female", "maz_toddler", "btn_item_store_maz_outfit", "btn_item_store_maz_toddler",
          "/published/models/camera_maz_toddler.m3g", "hud_icons/maz_category_hair.tif",
          "hud_icons/maz_category_outfit.tif", "toddler", "toddler_female", true },
        { "infant", "female", "maz_baby", "btn_item_store_maz_outfit_baby", "btn_item_store_maz",
          "/published/models/camera_maz.m3g", "hud_icons/maz_category_head.tif",
          "hud_icons/maz_category_baby_outfit.tif", "infant", "infant", false },
        // Pets are served as grown-ups, but keep their own base model.
        { "dog", "male", "maz_maingame", "btn_item_store_maz_outfit", "btn_item_store_maz",
          "/published/models/camera_maz.m3g", "hud_icons/maz_category_head.tif", "hud_icons/maz_category_outfit.tif",
          "dog", "dog_male", false },
        { "cat", "female", "maz_maingame", "btn_item_store_maz_outfit", "btn_item_store_maz",
          "/published/models/camera_maz.m3g", "hud_icons/maz_category_head.tif", "hud_icons/maz_category_outfit.tif",
          "cat", "cat_female", false },
    };
    const std::vector<float> row = RowBoxes();
    const std::vector<float> grid = GridBoxes();
    // If the two references were equal, the hair check below would pass whichever packer came
    // back.
    ASSERT_NE(row, grid);
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_Age) + " " + c.m_Sex);
        MAZDescription description;
        description.m_Age = Symbol(c.m_Age);
        description.m_Sex = Symbol(c.m_Sex);
        // The return type has to be spelled out. Without it the lambda would return a copy, and
        // the getter's reference would point at a temporary that is already gone.
        const MAZLayerSetup setup([&description]() -> const MAZDescription& { return description; });
        // The answers are turned into std::string so that the text is compared and not the
        // pointers.
        EXPECT_EQ(std::string(setup.GetMAZLayoutID().c_str()), c.m_Layout);
        EXPECT_EQ(std::string(setup.GetOutfitItemLayoutID().c_str()), c.m_OutfitItemLayout);
        EXPECT_EQ(std::string(setup.GetItemLayoutID().c_str()), c.m_ItemLayout);
        EXPECT_EQ(std::string(setup.GetBackgroundSceneFilename().c_str()), "/published/models/env_maz.m3g");
        EXPECT_EQ(std::string(setup.GetCameraSceneFilename().c_str()), c.m_Camera);
        EXPECT_EQ(std::string(setup.GetHairCategoryIcon().c_str()), c.m_HairIcon);
        EXPECT_EQ(std::string(setup.GetOutfitCategoryIcon().c_str()), c.m_OutfitIcon);
        EXPECT_EQ(std::string(setup.GetTexturePackRoot().c_str()), c.m_PackRoot);
        EXPECT_EQ(std::string(setup.GetOutfitsBaseModel().c_str()), c.m_OutfitsBase);
        EXPECT_EQ(PackedBoxes(setup.GetListPacking(Symbol(LIST_HAIR))), c.m_HairGrid ? grid : row);
    }
}

// A toddler is used because its hair list packs as a grid, which shows that the row for heads and
// outfits does not depend on the age having a row for hair.
TEST(MAZLayerSetup, HeadAndOutfitListsPackInOneRowAndEveryOtherListAsAGrid)
{
    MAZDescription description;
    description.m_Age = MAZDescription::AgeToddler;
    description.m_Sex = Symbol("male");
    const MAZLayerSetup setup([&description]() -> const MAZDescription& { return description; });
    const std::vector<float> row = RowBoxes();
    const std::vector<float> grid = GridBoxes();
    const struct {
        Symbol m_List;
        bool m_Grid;
    } cases[] = {
        { Symbol(LIST_HEAD), false }, { Symbol(LIST_OUTFIT), false }, { Symbol(LIST_TORSO), true },
        { Symbol("LIST_EYECOLOR"), true }, { Symbol("LIST_SOMETHING_ELSE"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_List.c_str());
        EXPECT_EQ(PackedBoxes(setup.GetListPacking(c.m_List)), c.m_Grid ? grid : row);
    }
}

// One setup object is asked twice with the age changed in between, so an answer stored at
// construction or at the first call would fail.
TEST(MAZLayerSetup, AnswersFollowTheDescriptionAsItChanges)
{
    MAZDescription description;
    description.m_Age = MAZDescription::AgeAdult;
    description.m_Sex = Symbol("male");
    const MAZLayerSetup setup([&description]() -> const MAZDescription& { return description; });
    EXPECT_EQ(std::string(setup.GetMAZLayoutID().c_str()), "maz_maingame");
    description.m_Age = MAZDescription::AgeInfant;
    EXPECT_EQ(std::string(setup.GetMAZLayoutID().c_str()), "maz_baby");

    // Unbound, it answers for an empty record, as a grown-up.
    const MAZLayerSetup unbound;
    EXPECT_EQ(std::string(unbound.GetMAZLayoutID().c_str()), "maz_maingame");
    EXPECT_EQ(std::string(unbound.GetCameraSceneFilename().c_str()), "/published/models/camera_maz.m3g");
}

} // namespace
} // namespace qf::app
