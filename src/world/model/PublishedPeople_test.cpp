// The published people dressed by the model side from the published
// appearance databases: a body part a Zeb wears bare (no top, no trousers,
// no shoes) shows the skin's texture, since the body is white under its
// parts' textures.
#include "world/model/MAZModelAssembly.h"
#include "world/model/MeshUtil.h"
#include "world/model/ModelTestSupport.h"

#include "maz/MAZDescription.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app {
namespace {

// Creates undressed adults through the real factory and checks that each bare body part is
// textured with the image of its skin. The fixture mounts the published content and registers the
// factory with the application before the databases are read from that content. The test then
// finds the bare submesh by user id and compares its texture's image with the one it gets from the
// same object cache.
class PublishedPeople : public ::testing::Test {
protected:
    void SetUp() override
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        m_Application.m_Factory = &m_Factory;
        MAZModelAssembly::Install(m_Factory);
        m_Factory.AddDatabases();
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    }
    // The file system is reached through a global accessor, so the mount would otherwise still be
    // there when the next test mounts its own.
    void TearDown() override { VFS::GetVFS()->Clear(); }

    // Declared first because the application and the factory are both built from its address;
    // members are destroyed in reverse order, so the cache goes last.
    qf::m3g::ObjectCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
    MAZModelFactory m_Factory{&m_Cache};
};

TEST_F(PublishedPeople, BarePartsShowTheSkin)
{
    struct Case {
        const char* m_Sex;
        const char* m_Submesh;
        const char* m_Skin;
    };
    const Case cases[] = {
        {"female", "USERID_SM_TORSO_BARE", "maz_adult_female_skin_dark_torso"},
        {"female", "USERID_SM_LEGS_BARE", "maz_adult_female_skin_dark_legs"},
        {"female", "USERID_SM_FEET_BARE", "maz_adult_female_skin_dark_feet"},
        {"male", "USERID_SM_TORSO_BARE", "maz_adult_male_skin_dark_torso"},
        {"male", "USERID_SM_LEGS_BARE", "maz_adult_male_skin_dark_legs"},
        {"male", "USERID_SM_FEET_BARE", "maz_adult_male_skin_dark_feet"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.m_Sex) + " " + row.m_Submesh);
        MAZDescription record;
        record.m_Age = MAZDescription::AgeAdult;
        record.m_Sex = Symbol(row.m_Sex);
        record.m_Skin = Symbol("skin_dark");
        for (const MAZDescription::PartType* type :
             {&MAZDescription::TorsoType, &MAZDescription::LegsType, &MAZDescription::FeetType})
            record.SetPart(*type, Symbol("none"), Symbol());
        midp::ReferenceCountedPointer<::m3g::Node> zeb(m_Factory.CreateModel(record, false));
        ASSERT_TRUE(zeb);
        // Asked from the cache the factory was given, which is what lets the check below compare
        // image pointers instead of pixels.
        const qf::m3g::Object3DVector skin =
            m_Cache.GetObjects(CString(MAZModelAssembly::kTextureFolder) + "/" + row.m_Skin);
        ASSERT_FALSE(skin.empty());
        int dressed = 0;
        MeshUtil::ForEachMesh(zeb.get(), [&](::m3g::Mesh& mesh) {
            for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
                ::m3g::Submesh* submesh = mesh.GetSubmesh(i);
                if (submesh->GetUserID() != int(Symbol(row.m_Submesh)))
                    continue;
                const auto* look = ::m3g::m3g_cast<::m3g::Appearance>(submesh->GetAppearance());
                // A failed ASSERT returns from the lambda only, so the walk still goes on to the
                // next mesh.
                ASSERT_NE(look, nullptr);
                EXPECT_TRUE(submesh->IsVisible());
                ASSERT_NE(look->GetTexture(0), nullptr);
                EXPECT_EQ(look->GetTexture(0)->GetImage(), skin.front().get());
                ++dressed;
            }
        });
        // Zero would mean that the submesh was never met and none of the checks above ran; more
        // than one would mean that the part exists twice.
        EXPECT_EQ(dressed, 1);
    }
}

} // namespace
} // namespace qf::app
