// The appearance databases that the content step publishes: both adult base
// models have their parts and the outfits the game dresses Zebs in.
#include "maz/MAZEditor.h"
#include "maz/MAZEditor_Simplified.h"
#include "maz/MAZModelFactory.h"

#include "game/Random.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include <algorithm>
#include <memory>

namespace {

using qf::app::MAZDescription;
using qf::app::Symbol;

// Checks the published appearance databases by running the game's own factory and editors over
// them. Each test mounts the published content at "/published" in the shared VFS, loads through
// MAZModelFactory, asks about base models or database names, and clears the mounts at the end. The
// VFS is also cleared before mounting, because a fatal assertion leaves a test early and skips the
// clear at its end.
TEST(PublishedAppearance, AdultsHavePartsAndTheNakedBunnyAndSchoolOutfits)
{
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::app::MAZModelFactory factory;
    factory.AddDatabases();
    ASSERT_TRUE(factory.HasDatabases());
    factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    // Seeding with a fixed number before the editor randomizes lets a failure be repeated.
    qf::app::Random::Seed(3);

    for (const char* sex : { "female", "male" }) {
        const Symbol baseModel = MAZDescription::GetBaseModel(MAZDescription::AgeAdult, Symbol(sex));
        for (const MAZDescription::PartType* type :
             { &MAZDescription::LeftEyeType, &MAZDescription::SkinType, &MAZDescription::HairType,
               &MAZDescription::HeadType, &MAZDescription::TorsoType, &MAZDescription::LegsType,
               &MAZDescription::FeetType })
            EXPECT_FALSE(factory.GetPartNames(baseModel, *type).empty()) << sex << " " << type->m_Name;
        // The torso must be listed as a part in its own right, since the school outfit checked
        // below refers to it by the same name.
        const vnstl::vector<Symbol> torsos = factory.GetPartNames(baseModel, MAZDescription::TorsoType);
        EXPECT_NE(std::find(torsos.begin(), torsos.end(), Symbol("school")), torsos.end()) << sex;

        EXPECT_EQ(factory.GetOutfit(baseModel, Symbol("naked")).m_Type, MAZDescription::Naked) << sex;
        EXPECT_EQ(factory.GetOutfit(baseModel, Symbol("bunny")).m_Torso, Symbol("bunny_suit")) << sex;
        EXPECT_EQ(factory.GetOutfit(baseModel, Symbol("school")).m_Torso, Symbol("school")) << sex;

        // Only age and sex are filled in; the editor has to find everything else in the databases.
        MAZDescription record;
        record.m_Age = MAZDescription::AgeAdult;
        record.m_Sex = Symbol(sex);
        qf::app::MAZEditor editor(factory);
        editor.SetMAZDescription(record, 0);
        // The order matters: the description selects whom to dress, Randomize picks the parts, and
        // CreateBaseAppearance then produces the record read back below.
        editor.Randomize(0, qf::app::MAZEditor::kIgnoreInventory);
        editor.CreateBaseAppearance();
        const MAZDescription& base = editor.GetMAZDescription(MAZDescription::UserSelectableOutfit);
        EXPECT_EQ(base.m_DescId, Symbol("casual")) << sex;
        // The hair is a random pick, so the check asks for some non-zero symbol and not for a
        // particular name.
        EXPECT_NE(int(base.m_Hair), 0) << sex;

        // Built from the bare record, not from the editor's result, so this checks separately that
        // the simplified editor fills in a skin.
        const qf::app::MAZEditor_Simplified simplified(&factory, record, 2);
        EXPECT_NE(int(simplified.GetDescription().m_Skin), 0) << sex;
        EXPECT_EQ(simplified.GetOutfitDescription(Symbol("bunny")).m_Legs, Symbol("bunny_legs")) << sex;
    }
    qf::VFS::GetVFS()->Clear();
}

// The published appearance set mounted and loaded as the application
// loads it at start-up.
void LoadPublishedAppearance(qf::app::MAZModelFactory& factory)
{
    // Drops whatever an earlier test left mounted. The caller clears again when it has finished
    // with the factory.
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    factory.AddDatabases();
    factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
}

// Covers the seven base models besides the two adult ones, which the test above checks.
TEST(PublishedAppearance, EveryAgeAndPetHasPartsANakedOutfitAndAUserSelectableOne)
{
    qf::app::MAZModelFactory factory;
    LoadPublishedAppearance(factory);
    for (const char* model : { "tween_female", "tween_male", "toddler_female", "toddler_male", "infant", "dog",
                               "cat" }) {
        // The expectations below print no model name of their own, so the trace supplies it on
        // failure.
        SCOPED_TRACE(model);
        const Symbol baseModel(model);
        EXPECT_FALSE(factory.GetPartNames(baseModel, MAZDescription::LeftEyeType).empty());
        EXPECT_FALSE(factory.GetPartNames(baseModel, MAZDescription::SkinType).empty());
        EXPECT_EQ(factory.GetOutfit(baseModel, Symbol("naked")).m_Type, MAZDescription::Naked);
        vnstl::vector<MAZDescription> offered;
        // The empty braces stand where a trigger query goes: no unlock state is supplied, and the
        // shop must still have something to offer.
        factory.GetOutfits(baseModel, offered, Symbol("SHOP_MAZ"), MAZDescription::Default, {});
        EXPECT_FALSE(offered.empty());
    }
    // The published repricing: the toddler girls' school top.
    EXPECT_EQ(factory.GetPartBuyCostValue(Symbol("toddler_female"), MAZDescription::TorsoType, Symbol("school"),
                                          Symbol("torso_navy")),
              40);
    // The same part and colour asked for the other sex costs 80 against 40, which shows that the
    // price is looked up per base model and that the repricing touched one of them.
    EXPECT_EQ(factory.GetPartBuyCostValue(Symbol("toddler_male"), MAZDescription::TorsoType, Symbol("school"),
                                          Symbol("torso_navy")),
              80);
    qf::VFS::GetVFS()->Clear();
}

TEST(PublishedAppearance, EveryEyeAndSkinShowsAColouredSwatch)
{
    qf::app::MAZModelFactory factory;
    LoadPublishedAppearance(factory);
    // The swatches are opened directly, as the factory is not asked for them; the two sides are
    // joined below by texture name.
    qf::serialization::Database swatches(qf::CString("/published/data/maz_swatch.sb"));
    ASSERT_TRUE(swatches.IsValid());
    std::map<std::string, int32_t> colours;
    const qf::serialization::Array list = swatches.GetRoot().GetArray("swatches");
    for (int index = 0; index < list.Size(); ++index) {
        const qf::serialization::Object swatch = list.GetObject(index);
        // A texture listed twice keeps its last colour, and a swatch without a "color" is recorded
        // as 0.
        colours[swatch.Get<qf::CString>("texture", qf::CString()).c_str()] =
            swatch.GetObject("swatch").Get<int32_t>("color", 0);
    }
    int checked = 0;
    for (const char* model : { "adult_female", "adult_male", "tween_female", "tween_male", "toddler_female",
                               "toddler_male", "infant", "dog", "cat" }) {
        const Symbol baseModel(model);
        // Eyes and skins keep their texture under different field names, so each type is paired
        // with its own.
        for (const auto& [type, field] : { std::pair{ &MAZDescription::LeftEyeType, "texture" },
                                           std::pair{ &MAZDescription::SkinType, "torso_texture" } }) {
            for (const Symbol& part : factory.GetPartNames(baseModel, *type)) {
                const std::string texture = factory.GetPartTypeTexture(baseModel, *type, part, field).c_str();
                ASSERT_FALSE(texture.empty()) << model << " " << part.c_str();
                // The map's operator[] inserts 0 for an unknown texture, so a missing swatch fails
                // in the same way as one whose colour is 0.
                EXPECT_NE(colours[texture], 0) << texture;
                ++checked;
            }
        }
    }
    // Without this the test would pass when no part was found and the loops never ran.
    EXPECT_GT(checked, 0);
    qf::VFS::GetVFS()->Clear();
}

TEST(PublishedAppearance, EveryDatabaseTheFactoryReadsIsPublishedAndOpens)
{
    qf::VFS::GetVFS()->Clear();
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    // The name list ends with a null pointer, which stops the loop.
    for (const char* const* name = qf::app::MAZModelFactory::kDatabaseNames; *name; ++name) {
        // A fresh factory per name is what makes the check work: in a shared one, the first
        // database that opened would hide every later one that did not.
        qf::app::MAZModelFactory factory;
        factory.AddDatabase(qf::CString("/published/data/") + *name + ".sb");
        EXPECT_TRUE(factory.HasDatabases()) << *name;
    }
    qf::VFS::GetVFS()->Clear();
}

} // namespace
