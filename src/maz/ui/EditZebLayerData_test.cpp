// The edit-Zeb shops' data: the first entry of a shop wins, overrides apply
// in order with the last match winning, booleans and enums take their
// overrides by text, a missing file or shop gives empties, and the camera is
// configured from the entry.
#include "maz/ui/EditZebLayerData.h"

#include "worldview/ui/gamecamera/ICameraTransitionController.h"

#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

MAZDescription Zeb(const char* age, const char* sex)
{
    MAZDescription description;
    description.m_Age = Symbol(age);
    description.m_Sex = Symbol(sex);
    return description;
}

// Remembers what the data asked of the camera, in order.
class RecordingCamera : public ICameraTransitionController {
public:
    void AddTransition(const Symbol& from, const Symbol& to, const Symbol& animation, bool reversed) override
    {
        m_Calls.push_back(std::string("transition ") + from.c_str() + ">" + to.c_str() + " " + animation.c_str() +
                          (reversed ? " reversed" : ""));
    }
    void SetCameraAnimation(const Symbol& state) override { m_Calls.push_back(std::string("state ") + state.c_str()); }
    void LoadAnimData3DForCameraScene(const std::string& path) override { m_Calls.push_back("scene " + path); }
    std::vector<std::string> m_Calls;
};

class EditZebLayerDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_EDIT_ZEB_1_DIR, "/published");
    }
    void TearDown() override { VFS::GetVFS()->Clear(); }
};

TEST_F(EditZebLayerDataTest, OverridesApplyInOrderAndTheLastMatchWins)
{
    struct Case {
        const char* m_Name;
        const char* m_Age;
        const char* m_Sex;
        const char* m_Field;
        const char* m_Expected;
    };
    const std::vector<Case> cases = {
        // The unconditional override comes after the infants' and so wins for them too.
        { "infant, scene", "infant", "male", "background_scene", "/published/models/env_all.m3g" },
        { "adult, scene", "adult", "female", "background_scene", "/published/models/env_all.m3g" },
        { "default description, scene", "", "", "background_scene", "/published/models/env_all.m3g" },
        // A sex condition needs that sex: never met by a male nor by the default description.
        { "male, layout", "adult", "male", "item_layout", "btn_item" },
        { "default description, layout", "", "", "item_layout", "btn_item" },
        { "female toddler, layout", "toddler", "female", "item_layout", "btn_female_item" },
        { "female adult, layout", "adult", "female", "item_layout", "btn_female_adult_item" },
        // No override names the field: the stored value.
        { "adult, camera scene", "adult", "female", "camera_scene", "/published/models/camera_salon.m3g" },
        { "adult, absent field", "adult", "female", "no_such_field", "" },
    };
    EditZebLayerData data(Symbol("SHOP_SALON"));
    ASSERT_TRUE(data.HasShop());
    for (const Case& c : cases) {
        data.SetMAZDescription(Zeb(c.m_Age, c.m_Sex));
        EXPECT_EQ(std::string(data.GetCString(c.m_Field).c_str()), c.m_Expected) << c.m_Name;
    }
    data.SetMAZDescription(Zeb("infant", "female"));
    EXPECT_EQ(std::string(data.GetBackgroundSceneFilename().c_str()), "/published/models/env_all.m3g");
    EXPECT_EQ(std::string(data.GetOverlayWidgetName().c_str()), "OVERLAY");
    EXPECT_EQ(std::string(data.GetBackgroundWidgetName().c_str()), "BACKGROUND");
    EXPECT_EQ(std::string(data.GetOutfitItemLayoutID().c_str()), "btn_outfit");
    EXPECT_EQ(std::string(data.GetItemLayoutID().c_str()), "btn_female_item");
}

TEST_F(EditZebLayerDataTest, TypedOverridesReadTheirText)
{
    struct Case {
        const char* m_Age;
        bool m_ShowPrices;
        EditZebLayerData::ListPacking m_Packing;
        const char* m_InitialCamera;
    };
    const std::vector<Case> cases = {
        // "TRUE" in any case is true; an enum override by a known name.
        { "adult", true, EditZebLayerData::HorizontalGrid, "SALON_CAMERA_SELECT" },
        // "yes" is not "true"; an unknown enum name keeps the stored value.
        { "toddler", false, EditZebLayerData::Horizontal, "SALON_CAMERA_TODDLER" },
        // No override: the stored values.
        { "tween", false, EditZebLayerData::Horizontal, "SALON_CAMERA_SELECT" },
    };
    EditZebLayerData data(Symbol("SHOP_SALON"));
    for (const Case& c : cases) {
        data.SetMAZDescription(Zeb(c.m_Age, "male"));
        EXPECT_EQ(data.GetBoolean("show_prices", true), c.m_ShowPrices) << c.m_Age;
        EXPECT_EQ(data.GetEnumValue("list_packing", data.m_ListPackingLayout), c.m_Packing) << c.m_Age;
        EXPECT_EQ(data.GetSymbol("initial_camera_anim"), Symbol(c.m_InitialCamera)) << c.m_Age;
    }
    EXPECT_TRUE(data.GetBoolean("absent_flag", true));
    EXPECT_FALSE(data.GetBoolean("absent_flag", false));
}

TEST_F(EditZebLayerDataTest, TheFirstEntryOfAShopWinsAndItsArraysAreTakenAsStored)
{
    EditZebLayerData data(Symbol("SHOP_SALON"));
    data.SetMAZDescription(Zeb("adult", "male"));
    EXPECT_EQ(data.GetShop(), Symbol("SHOP_SALON"));
    EXPECT_EQ(std::string(data.GetBackgroundSceneFilename().c_str()), "/published/models/env_all.m3g");
    EXPECT_EQ(data.GetArray("allowed_zebs").Size(), 2);
    const serialization::Array groups = data.GetCameraGroups();
    ASSERT_EQ(groups.Size(), 3);
    EXPECT_TRUE(Symbol(groups.GetObject(0).GetSymbol("when_age")).IsEmpty());
    EXPECT_EQ(Symbol(groups.GetObject(2).GetSymbol("when_age")), Symbol("toddler"));

    // The other shop of the file is found by its own id.
    EditZebLayerData costume(Symbol("SHOP_COSTUME"));
    EXPECT_EQ(std::string(costume.GetBackgroundSceneFilename().c_str()), "/published/models/env_costume.m3g");
}

TEST_F(EditZebLayerDataTest, ATabIsAnOverridableObjectOfItsOwn)
{
    EditZebLayerData data(Symbol("SHOP_SALON"));
    const serialization::Object tab = data.GetArray("tabs").GetObject(0);
    EXPECT_TRUE(OverridableDataObject(tab, Zeb("adult", "female")).GetBoolean("Visible", true));
    EXPECT_FALSE(OverridableDataObject(tab, Zeb("infant", "female")).GetBoolean("Visible", true));
    EXPECT_EQ(OverridableDataObject(tab, Zeb("infant", "female")).GetSymbol("tab_id"), Symbol("CATEGORY_HAIR"));
    // The tab's overrides are its own: the shop's do not reach it.
    EXPECT_TRUE(OverridableDataObject(tab, Zeb("infant", "female")).GetCString("background_scene").empty());
}

TEST_F(EditZebLayerDataTest, TheCameraGetsTheSceneTheTransitionsAndTheInitialState)
{
    EditZebLayerData data(Symbol("SHOP_SALON"));
    data.SetMAZDescription(Zeb("toddler", "female"));
    RecordingCamera camera;
    data.LoadCameraTransitions(camera);
    const std::vector<std::string> expected = {
        "scene /published/models/camera_salon.m3g",
        "transition SALON_CAMERA_SELECT>SALON_CAMERA_HAIR SALON_CAMERA_TO_HAIR",
        "transition SALON_CAMERA_HAIR>SALON_CAMERA_SELECT SALON_CAMERA_TO_HAIR reversed",
        "state SALON_CAMERA_TODDLER",
    };
    EXPECT_EQ(camera.m_Calls, expected);
}

TEST_F(EditZebLayerDataTest, WithoutTheShopOrTheFileEverythingIsEmpty)
{
    const auto check = [](const char* name, EditZebLayerData& data) {
        SCOPED_TRACE(name);
        data.SetMAZDescription(Zeb("adult", "female"));
        EXPECT_FALSE(data.HasShop());
        EXPECT_TRUE(data.GetBackgroundSceneFilename().empty());
        EXPECT_TRUE(data.GetCameraSceneFilename().empty());
        EXPECT_TRUE(data.GetSymbol("initial_camera_anim").IsEmpty());
        EXPECT_TRUE(data.GetBoolean("show_prices", true));
        EXPECT_EQ(data.GetEnumValue("list_packing", data.m_ListPackingLayout), EditZebLayerData::Horizontal);
        EXPECT_EQ(data.GetCameraGroups().Size(), 0);
        EXPECT_EQ(data.GetArray("tabs").Size(), 0);
        // The layouts are filled all the same.
        MAZDescription::Type type = MAZDescription::Default;
        EXPECT_TRUE(data.m_DescriptionTypeLayout.Find("Naked", type));
        EXPECT_EQ(type, MAZDescription::Naked);
        RecordingCamera camera;
        data.LoadCameraTransitions(camera);
        EXPECT_TRUE(camera.m_Calls.empty());
    };
    EditZebLayerData unknownShop(Symbol("SHOP_NOWHERE"));
    check("an unknown shop", unknownShop);
    VFS::GetVFS()->Clear();
    EditZebLayerData noFile(Symbol("SHOP_SALON"));
    check("no file", noFile);

    // A file that is no database is the same as none.
    const std::string root = zt::MakeTempDir("edit-zeb-damaged");
    std::filesystem::create_directories(root + "/data");
    ASSERT_TRUE(zt::WriteFile(root + "/data/edit_zeb_data.sb", "not a database"));
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(root.c_str()), "/published");
    EditZebLayerData damaged(Symbol("SHOP_SALON"));
    check("a damaged file", damaged);
}

TEST(OverridableDataObject, StoredEnumsMapByNameWhateverTheFilesOrder)
{
    // The file lists the names the other way round from the program.
    serialization::Database database;
    serialization::Array names = database.GetRoot().GetOrCreateArray(
        "names", serialization::FieldType(serialization::TYPE_STRING, 0), 2);
    names.Set(0, "HorizontalGrid");
    names.Set(1, "Horizontal");
    const serialization::Enum stored = database.CreateEnumWithArray("ListPacking", names.GetObjectIndex());
    ASSERT_TRUE(stored.IsValid());
    serialization::Object shop = database.CreateObject();
    ASSERT_TRUE(shop.Set("list_packing", int32_t(0), serialization::FieldType(serialization::TYPE_ENUM, stored.GetIndex())));
    EnumLayoutWrapper<EditZebLayerData::ListPacking> layout("ListPacking");
    layout.Add("Horizontal", EditZebLayerData::Horizontal);
    layout.Add("HorizontalGrid", EditZebLayerData::HorizontalGrid);
    EXPECT_EQ(OverridableDataObject(shop, MAZDescription()).GetEnumValue("list_packing", layout),
              EditZebLayerData::HorizontalGrid);
    // A default one has nothing to read.
    EXPECT_EQ(OverridableDataObject().GetEnumValue("list_packing", layout), EditZebLayerData::Horizontal);
    EXPECT_TRUE(OverridableDataObject().GetCString("list_packing").empty());
}

} // namespace
} // namespace qf::app
