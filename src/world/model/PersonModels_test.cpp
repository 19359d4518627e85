// Person models from the mesh groups of the appearance databases: the file a
// base model's group names, a group extending another, a base model without
// a group, and groups that extend each other.
#include "world/model/AnimData3D.h"
#include "world/model/AnimDataTestFile.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "world/model/PersonModels.h"

#include "TestSupport.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/Group.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace qf::app {
namespace {

// One "mesh_groups" record as a test writes it. The lists don't own their elements, so a row is
// good only during the ShipMeshGroups call it is written in.
struct MeshGroupRow {
    const char* m_Name;
    const char* m_Base;
    std::initializer_list<const char*> m_Meshes;
};

struct BaseModelRow {
    const char* m_Name;
    const char* m_Group;
};

// Mesh groups written to "/published/data/maz_mesh_groups.sb" and model
// files served by a tree cache.
class PersonModelsTest : public ::testing::Test {
protected:
    // The folders must exist before anything is saved into them. The mount then makes one file
    // reachable by two names: what a test writes under m_Dir is what the code under test reads
    // below "/published".
    void SetUp() override
    {
        // The clip cache is static and outlives a test, so clips an earlier test loaded could
        // otherwise answer for this one's.
        AnimData3D::ClearCache();
        zt::RunCommand("mkdir -p '" + m_Dir + "/data' '" + m_Dir + "/models'");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Dir.c_str()), "/published");
        m_Application.m_Factory = &m_Factory;
    }
    // The file system is shared by the whole process, so the mount must not reach the next test.
    void TearDown() override { VFS::GetVFS()->Clear(); }

    // Writes the rows as a database, saves it and hands the saved file to the factory, so lookups
    // go through the real load path. A failed save returns from this helper only: the test goes on
    // with no database added.
    void ShipMeshGroups(std::initializer_list<MeshGroupRow> groups, std::initializer_list<BaseModelRow> bases)
    {
        using serialization::FieldType;
        serialization::Database database;
        serialization::Object root = database.GetRoot();
        serialization::Array groupArray =
            root.GetOrCreateArray("mesh_groups", FieldType(serialization::TYPE_OBJECT, 0), int(groups.size()));
        int index = 0;
        for (const MeshGroupRow& row : groups) {
            serialization::Object group = groupArray.GetOrCreateObject(index++);
            group.Set("name", Symbol(row.m_Name));
            group.Set("base", Symbol(row.m_Base));
            // A row without meshes still gets its array, with no elements, which sends
            // GetModelFile on to the group's base.
            serialization::Array meshes =
                group.GetOrCreateArray("meshes", FieldType(serialization::TYPE_OBJECT, 0), int(row.m_Meshes.size()));
            int meshIndex = 0;
            for (const char* path : row.m_Meshes)
                meshes.GetOrCreateObject(meshIndex++).Set("path", CString(path));
        }
        serialization::Array baseArray =
            root.GetOrCreateArray("basemodels", FieldType(serialization::TYPE_OBJECT, 0), int(bases.size()));
        index = 0;
        for (const BaseModelRow& row : bases) {
            serialization::Object base = baseArray.GetOrCreateObject(index++);
            base.Set("name", Symbol(row.m_Name));
            base.Set("mesh_group", Symbol(row.m_Group));
        }
        ASSERT_TRUE(database.Save("/published/data/maz_mesh_groups.sb"));
        m_Factory.AddDatabase("/published/data/maz_mesh_groups.sb");
    }

    // A person file with a head and a body, and its clips.
    void ShipPerson(const char* file)
    {
        // The model is served from memory under its full published path, while its clips are a
        // real file on disk. The lambda keeps only the pointer to the name, so callers pass
        // literals.
        m_Cache.m_Files[std::string("/published/models/") + file + ".m3g"] = [file] {
            midp::ReferenceCountedPointer<::m3g::Group> person(test::AddGroup(nullptr, file));
            test::AddGroup(person.get(), "J_head")->SetTranslation(0, 60, 0);
            test::AddMesh(person.get(), "body", {-1, 0, -1, 1, 60, 1}, {test::MakeAppearance()});
            return qf::m3g::Object3DVector{midp::ReferenceCountedPointer<::m3g::Object3D>(person.get())};
        };
        test::AnimModelRow clips;
        clips.m_Channels.push_back({"ANIM_IDLE", 1, 25, true, 50, false, false, {}, {}, {}});
        // The clips must lie beside the model under the same name: "models/humanoid_female.m3g"
        // leads to "/published/models/humanoid_female.bin", which the mount finds here.
        ASSERT_TRUE(test::AnimDataFile::WriteFile(m_Dir + "/models/" + file + ".bin", test::AnimDataFile::Write(clips)));
    }

    // Age and sex are enough here: an adult female record resolves to the base model
    // "adult_female".
    static MAZDescription Person(const Symbol& sex)
    {
        MAZDescription description;
        description.m_Age = MAZDescription::AgeAdult;
        description.m_Sex = sex;
        return description;
    }

    std::string m_Dir = zt::MakeTempDir("personmodels");
    test::TreeCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
    MAZModelFactory m_Factory;
};

TEST_F(PersonModelsTest, APersonIsACopyOfTheFileItsBaseModelsGroupNames)
{
    ShipPerson("humanoid_female");
    // GROUP_FEMALE has no mesh of its own, so the lookup takes a second step, to GROUP_HUMANOID,
    // and finds the file there.
    ShipMeshGroups({{"GROUP_HUMANOID", "", {"humanoid_female.m3g"}}, {"GROUP_FEMALE", "GROUP_HUMANOID", {}}},
                   {{"adult_female", "GROUP_FEMALE"}});
    PersonModels::Install(m_Factory);

    EXPECT_EQ(PersonModels::GetModelFile(m_Factory, Symbol("adult_female")), CString("models/humanoid_female.m3g"));
    Model first;
    first.AssembleZeb(Person(MAZDescription::SexFemale), 0);
    ASSERT_EQ(first.GetAssemblyKind(), Model::KIND_ZEB);
    ASSERT_TRUE(first.GetAnimData());
    EXPECT_TRUE(first.GetAnimData()->GetChannelIsValid(Symbol("ANIM_IDLE")));
    Model second;
    second.AssembleZeb(Person(MAZDescription::SexFemale), 0);
    ASSERT_EQ(second.GetAssemblyKind(), Model::KIND_ZEB);
    ASSERT_EQ(first.GetMeshes().size(), 1u);
    ASSERT_EQ(second.GetMeshes().size(), 1u);
    // Both models are still alive here, so differing pointers prove two separate meshes.
    EXPECT_NE(first.GetMeshes().front(), second.GetMeshes().front()) << "each person has a copy of its own";

    // A base model without a group has no model.
    Model nobody;
    // No "basemodels" row exists for the adult male, so the file name comes back empty and the
    // factory's function returns a null node.
    nobody.AssembleZeb(Person(MAZDescription::SexMale), 0);
    EXPECT_TRUE(nobody.GetMeshes().empty());
    EXPECT_FALSE(nobody.GetAnimData() && nobody.GetAnimData()->GetChannelIsValid(Symbol("ANIM_IDLE")));
}

TEST_F(PersonModelsTest, GroupsThatExtendEachOtherNameNoFile)
{
    // From GROUP_A the lookup goes A, B, A, B and stops after eight groups; without that bound it
    // would never end. GROUP_MISSING has no record, which ends the lookup at once, and "infant"
    // has no base model row at all.
    ShipMeshGroups({{"GROUP_A", "GROUP_B", {}}, {"GROUP_B", "GROUP_A", {}}, {"GROUP_EMPTY", "", {""}}},
                   {{"adult_female", "GROUP_A"}, {"adult_male", "GROUP_EMPTY"}, {"tween_male", "GROUP_MISSING"}});
    for (const char* base : {"adult_female", "adult_male", "tween_male", "infant"})
        EXPECT_TRUE(PersonModels::GetModelFile(m_Factory, Symbol(base)).empty()) << base;
}

} // namespace
} // namespace qf::app
