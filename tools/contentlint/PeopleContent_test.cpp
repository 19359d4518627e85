// The published people: every model an appearance mesh group names loads
// with its animation data, whose channels last what their frames say at the
// data's rate (as the phase timings measure an animation), every part that
// names a mesh user id finds that submesh in its base model's model, and the
// new game's household holds them.
#include "world/model/AnimData3D.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Symbol.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class ContentLoadPeopleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_DIR, "/published");
    }
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    // Base model name -> the model file of its mesh group, from the
    // published appearance databases.
    static std::map<std::string, std::string> BaseModels()
    {
        std::map<std::string, std::string> groups;
        qf::serialization::Database meshGroups(qf::CString("/published/data/maz_mesh_groups.sb"));
        EXPECT_TRUE(meshGroups.IsValid());
        const qf::serialization::Array records = meshGroups.GetRoot().GetArray("mesh_groups");
        for (int i = 0; i < records.Size(); ++i) {
            const qf::serialization::Object group = records.GetObject(i);
            const char* path = group.GetArray("meshes").GetObject(0).Get("path", "");
            groups[group.GetSymbol("name").c_str()] = path ? path : "";
        }
        std::map<std::string, std::string> models;
        for (const char* table : {"maz_adult_female", "maz_adult_male", "maz_tween_female", "maz_tween_male",
                                  "maz_toddler_female", "maz_toddler_male", "maz_infant"}) {
            qf::serialization::Database database(qf::CString((std::string("/published/data/") + table + ".sb").c_str()));
            EXPECT_TRUE(database.IsValid()) << table;
            const qf::serialization::Array bases = database.GetRoot().GetArray("basemodels");
            for (int i = 0; i < bases.Size(); ++i) {
                const qf::serialization::Object base = bases.GetObject(i);
                models[base.GetSymbol("name").c_str()] = groups[base.GetSymbol("mesh_group").c_str()];
            }
        }
        return models;
    }
};

TEST_F(ContentLoadPeopleTest, EveryClipLastsItsFramesAtTheDataRate)
{
    const std::map<std::string, std::string> models = BaseModels();
    ASSERT_EQ(models.size(), 7u);
    qf::m3g::ObjectCache cache;
    for (const auto& [base, file] : models) {
        SCOPED_TRACE(base);
        const qf::m3g::Object3DVector roots = cache.GetObjects(qf::CString(("/published/models/" + file).c_str()));
        ASSERT_EQ(roots.size(), 1u);
        auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
        ASSERT_NE(root, nullptr);
        qf::app::AnimData3D data;
        ASSERT_TRUE(data.Load("/published/models/" + file.substr(0, file.rfind('.')) + ".bin"));
        EXPECT_EQ(data.GetFPS(), 25.0f);
        EXPECT_GE(data.GetChannelCount(), 40u);
        for (const auto& [clip, channel] : data.GetChannels()) {
            // The phase timings' length of an animation: (last - first)
            // frames in milliseconds at the data's rate, truncated.
            const int length = int((channel->m_EndFrame - channel->m_StartFrame) * 1000 / uint32_t(data.GetFPS()));
            EXPECT_EQ(length, int(channel->m_EndFrame) * 40) << clip.c_str();
            EXPECT_GT(length, 0) << clip.c_str();
            ASSERT_TRUE(root->HasAnimation(qf::Symbol(clip.c_str()))) << clip.c_str();
            EXPECT_EQ(root->GetAnimationDuration(qf::Symbol(clip.c_str())), float(length)) << clip.c_str();
        }
    }
}

TEST_F(ContentLoadPeopleTest, EveryPartsMeshUserIdIsASubmeshOfItsBaseModel)
{
    const std::map<std::string, std::string> models = BaseModels();
    qf::m3g::ObjectCache cache;
    for (const auto& [base, file] : models) {
        SCOPED_TRACE(base);
        const qf::m3g::Object3DVector roots = cache.GetObjects(qf::CString(("/published/models/" + file).c_str()));
        ASSERT_EQ(roots.size(), 1u);
        m3g::SkinnedMesh* skin = nullptr;
        auto* root = m3g::m3g_cast<m3g::Group>(roots[0].get());
        for (int i = 0; root && i < root->GetChildCount() && !skin; ++i)
            skin = m3g::m3g_cast<m3g::SkinnedMesh>(static_cast<m3g::Object3D*>(root->GetChild(i)));
        ASSERT_NE(skin, nullptr);
        std::set<std::string> submeshes;
        for (int i = 0; i < skin->GetSubmeshCount(); ++i)
            submeshes.insert(skin->GetSubmesh(i)->GetName().c_str());
        // At rest the person stands on the floor, arms by the side: a
        // grown-up a little over a tile and a half tall, a tween a head
        // shorter, a toddler about half and a baby a little over a third.
        const struct {
            const char* m_Age;
            float m_Lowest;
            float m_Highest;
            int m_NamedParts; // the young ages' tables hold fewer parts
        } heights[] = {{"adult_", 60.0f, 75.0f, 10}, {"tween_", 48.0f, 60.0f, 8}, {"toddler_", 32.0f, 42.0f, 8},
                       {"infant", 22.0f, 30.0f, 8}};
        float lowest = 0.0f;
        float highest = 0.0f;
        int namedParts = 0;
        for (const auto& row : heights)
            if (base.rfind(row.m_Age, 0) == 0) {
                lowest = row.m_Lowest;
                highest = row.m_Highest;
                namedParts = row.m_NamedParts;
            }
        ASSERT_GT(highest, 0.0f) << "no height for this age";
        float scaleBias[4];
        const m3g::VertexArray* positions = skin->GetVertexBuffer()->GetPositions(scaleBias);
        ASSERT_EQ(positions->GetComponentType(), m3g::VertexArray::SHORT);
        const int count = positions->GetVertexCount();
        std::vector<short> stored(size_t(count) * 3);
        positions->Get(0, count, stored.data());
        float low[3] = {1e9f, 1e9f, 1e9f};
        float high[3] = {-1e9f, -1e9f, -1e9f};
        for (size_t i = 0; i < stored.size(); ++i) {
            const float value = float(stored[i]) * scaleBias[0] + scaleBias[1 + i % 3];
            low[i % 3] = std::min(low[i % 3], value);
            high[i % 3] = std::max(high[i % 3], value);
        }
        EXPECT_NEAR(low[1], 0.0f, 0.5f);
        EXPECT_GT(high[1], lowest);
        EXPECT_LT(high[1], highest);
        EXPECT_LT(high[0] - low[0], 30.0f);

        // Parts without an id fall back to these two.
        EXPECT_TRUE(submeshes.count("USERID_SM_EYE_LEFT"));
        EXPECT_TRUE(submeshes.count("USERID_SM_EYE_RIGHT"));

        qf::serialization::Database table(qf::CString(("/published/data/maz_" + base + ".sb").c_str()));
        ASSERT_TRUE(table.IsValid());
        const qf::serialization::Array parts = table.GetRoot().GetArray("parts");
        int named = 0;
        for (int i = 0; i < parts.Size(); ++i) {
            const qf::serialization::Object part = parts.GetObject(i);
            const std::string id = part.GetSymbol("mesh_user_id").c_str();
            if (id.empty())
                continue;
            ++named;
            EXPECT_TRUE(submeshes.count(id)) << part.GetSymbol("name").c_str() << " names " << id;
        }
        EXPECT_GE(named, namedParts);
    }
}

// A Zeb whose record names no effect wears its table's first effect part
// (the editor puts the first name of a slot in place of one it does not
// know): a table that sells effects begins them with the part "none", which
// lies on no body region, or every such Zeb would glow. The salon's
// effect list offers it to take an effect off again.
TEST_F(ContentLoadPeopleTest, ATableWithEffectsBeginsThemWithTheNoEffectPart)
{
    int tablesWithEffects = 0;
    for (const auto& [base, file] : BaseModels()) {
        SCOPED_TRACE(base);
        qf::serialization::Database table(qf::CString(("/published/data/maz_" + base + ".sb").c_str()));
        ASSERT_TRUE(table.IsValid());
        const qf::serialization::Array parts = table.GetRoot().GetArray("parts");
        std::vector<qf::serialization::Object> effects;
        for (int i = 0; i < parts.Size(); ++i) {
            const qf::serialization::Object part = parts.GetObject(i);
            const qf::serialization::Struct kind = part.GetStruct();
            if (kind.IsValid() && kind.GetName() && std::string(kind.GetName()) == "Fx")
                effects.push_back(part);
        }
        if (effects.empty())
            continue;
        ++tablesWithEffects;
        EXPECT_EQ(std::string(effects.front().GetSymbol("name").c_str()), "none");
        EXPECT_EQ(std::string(effects.front().Get<qf::CString>("type", qf::CString()).c_str()), "");
        EXPECT_TRUE(effects.front().Get<bool>("user_selectable", false)) << "the salon cannot offer it";
        for (size_t i = 1; i < effects.size(); ++i)
            EXPECT_NE(std::string(effects[i].Get<qf::CString>("type", qf::CString()).c_str()), "")
                << effects[i].GetSymbol("name").c_str() << " lies on no body region";
    }
    // The grown-ups and the tweens buy effects at the salon.
    EXPECT_EQ(tablesWithEffects, 4);
}

// The new game's household: a woman and a man at the player's home, each
// need at half.
TEST_F(ContentLoadPeopleTest, TheStarterHouseholdIsTwoAdultsAtHomeWithNeedsAtHalf)
{
    qf::serialization::Database save(qf::CString("/published/savegames/default.sb"));
    ASSERT_TRUE(save.IsValid());
    const qf::serialization::Array zebs = save.GetRoot().GetArray("zebs");
    ASSERT_EQ(zebs.Size(), 2);
    std::set<std::string> sexes;
    for (int i = 0; i < zebs.Size(); ++i) {
        const qf::serialization::Object zeb = zebs.GetObject(i);
        SCOPED_TRACE(zeb.GetSymbol("zebid").c_str());
        EXPECT_STREQ(zeb.GetSymbol("objectType").c_str(), "OBJECT_ADULT");
        EXPECT_STREQ(zeb.GetSymbol("home").c_str(), "HOUSE_PLAYER_HOME");
        const qf::serialization::Object look = zeb.GetObject("event_extra").GetObject("maz_description");
        EXPECT_STREQ(look.GetSymbol("age").c_str(), "adult");
        sexes.insert(look.GetSymbol("sex").c_str());
        const qf::serialization::Array motives = zeb.GetArray("motives");
        EXPECT_EQ(motives.Size(), 6);
        for (int m = 0; m < motives.Size(); ++m)
            EXPECT_EQ(motives.GetObject(m).Get<float>("value", -1.0f), 0.5f) << motives.GetObject(m).GetSymbol("motiveid").c_str();
    }
    EXPECT_EQ(sexes, (std::set<std::string>{"female", "male"}));
}

} // namespace
