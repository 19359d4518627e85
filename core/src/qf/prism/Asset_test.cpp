// Asset paths and the asset server: how path texts split into shared nodes,
// the file and object parts of a path, loads from a database file shared
// while the asset lives, external assets, and the enumerations.
#include "qf/prism/Asset.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/prism/Enumerations.h"
#include "qf/prism/Image.h"
#include "qf/reflect/Enum.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "platform/posix/PosixFileSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace qf::prism {
namespace {

using namespace serialization;

// Checks the path tree by itself, then the enumerations, then the server against real database
// files. For the server tests the fixture makes a temporary folder and a fresh tree; a test then
// writes a database, mounts the folder at "/assets" and loads through AssetServer. Scene files are
// answered by a stub whose result and call count live in globals, which tests set before they rely
// on them.
TEST(PrismAssetPath, PathsSplitIntoSharedNodesWithTheirFileAndObjectParts)
{
    AssetPathTree tree;
    AssetPath* b = tree.GetPath("/a/b");
    AssetPath* x = tree.GetPath("/a#x");
    ASSERT_NE(b, nullptr);
    // Both paths pass through the one node "/a", though one goes on with a "/" component and the
    // other with a "#" one.
    EXPECT_EQ(b->GetParent(), x->GetParent());
    EXPECT_EQ(b->GetName(), CString("/b"));
    EXPECT_EQ(tree.GetPath("/a/b"), b);

    struct Case {
        const char* m_Path;
        const char* m_Name;
        const char* m_File;
        const char* m_Object;
    };
    // The expected name is the last component alone, while the file and object columns split the
    // full path between them. "@pack" counts as a file without any "/", and "#alone" has no file,
    // so its file path is the root's empty one. All rows share the tree above, so "/a" is reused.
    const Case cases[] = {
        {"/a#x#y", "#y", "/a", "#x#y"},
        {"/data/house.sb#roof#tiles", "#tiles", "/data/house.sb", "#roof#tiles"},
        {"/data/house.sb", "/house.sb", "/data/house.sb", ""},
        {"@pack#img", "#img", "@pack", "#img"},
        {"#alone", "#alone", "", "#alone"},
    };
    for (const Case& row : cases) {
        AssetPath* node = tree.GetPath(row.m_Path);
        EXPECT_EQ(node->GetName(), CString(row.m_Name)) << row.m_Path;
        EXPECT_EQ(node->GetPath(), CString(row.m_Path)) << row.m_Path;
        EXPECT_EQ(node->GetVFSPath()->GetPath(), CString(row.m_File)) << row.m_Path;
        EXPECT_EQ(node->GetObjectPath(), CString(row.m_Object)) << row.m_Path;
    }
}

// Looks names up by numeric value: a negative one such as -2 is valid, and one past the last, 18,
// gives null. The pointer comparison shows that repeated calls return the same enumeration.
TEST(PrismEnumerations, AreMadeOnceWithTheirValuesByName)
{
    EXPECT_EQ(ShaderType::GetEnum(), ShaderType::GetEnum());
    EXPECT_EQ(ShaderType::GetEnum()->GetName(), CString("ShaderType"));
    EXPECT_STREQ(ShaderType::GetEnum()->GetValueAsString(ShaderType::Color), "Color");
    EXPECT_STREQ(VertexStreamPackingMode::GetEnum()->GetValueAsString(-2), "None");
    EXPECT_STREQ(ImageFormat::GetEnum()->GetValueAsString(17), "DEPTH24_STENCIL8");
    EXPECT_EQ(ImageFormat::GetEnum()->GetValueAsString(18), nullptr);
}

// A strong reference, so the stub's image lives until TearDown resets it, whatever the nodes hold.
Ref<IAsset> g_LoaderAnswer;
int g_LoaderCalls = 0;

Ref<IAsset> LoadSceneImage(const char*)
{
    ++g_LoaderCalls;
    return g_LoaderAnswer;
}

// A folder of asset databases mounted at "/assets", and the server's tree.
class PrismAssetServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("prism-assets");
        AssetServer::Init();
    }
    void TearDown() override
    {
        AssetServer::Shutdown();
        // Shutdown does not touch the loader, so it has to be removed here or the next test would
        // start with the stub installed.
        SetExternalAssetLoader(nullptr);
        g_LoaderAnswer.reset();
    }

    // An image under "#default" and "#a#b", and external references.
    void WriteDatabase(const std::string& file)
    {
        Database database;
        Struct image = database.CreateStruct("Image");
        image.AddField("width", FieldType(TYPE_INT32, 0));
        image.AddField("height", FieldType(TYPE_INT32, 0));
        Struct external = database.CreateStruct("ExternalAsset");
        external.AddField("path", FieldType(TYPE_CSTRING, 0));
        Struct other = database.CreateStruct("NotAnAsset");
        other.AddField("width", FieldType(TYPE_INT32, 0));
        Object root = database.GetRoot();
        Object first = database.CreateObject(image);
        first.Set("width", 3);
        first.Set("height", 2);
        root.Set("default", first);
        Object nested = database.CreateObject(image);
        nested.Set("width", 7);
        // Places the image at "#a#b" below an object that is not an asset itself. Its height is
        // left unset.
        root.GetOrCreateObject("a").Set("b", nested);
        // "scene" has its extension in capitals to exercise the case-insensitive match. "self"
        // names the file loop.sb, so it refers to itself only when the database is written under
        // that name.
        for (const auto& [name, path] : {std::pair{"scene", "/assets/room.M3G"}, std::pair{"self", "/assets/loop.sb#self"},
                                         std::pair{"empty", ""}}) {
            Object reference = database.CreateObject(external);
            reference.Set("path", path);
            root.Set(name, reference);
        }
        // This class name stands for no asset, so a load of "#wrong" has to end in null.
        Object wrong = database.CreateObject(other);
        wrong.Set("width", 1);
        root.Set("wrong", wrong);
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and fails at its first load.
        ASSERT_TRUE(database.Save(stream));
        // The size is passed explicitly because the saved bytes may contain zeros, which would cut
        // a plain C string short.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/" + file,
                                  std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
    }
    void Mount() { VFS::GetVFS()->Mount(m_Files, CString(m_Root.c_str()), "/assets"); }

    std::string m_Root;
    std::shared_ptr<PosixFileSystem> m_Files = std::make_shared<PosixFileSystem>();
};

// Covers the default object, a nested one, and the lifetime of the sharing. The node refers to its
// asset weakly, so what keeps an asset loaded is the test's own reference.
TEST_F(PrismAssetServer, LoadsByPathAndSharesTheAssetWhileItLives)
{
    WriteDatabase("images.sb");
    Mount();
    // Without a "#" part this loads "#default", the image of width 3.
    Ref<IAsset> first = AssetServer::Get(*AssetServer::GetPath("/assets/images.sb"));
    auto* image = dynamic_cast<Image*>(first.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_Width, 3);
    EXPECT_EQ(first->GetPath(), AssetServer::GetPath("/assets/images.sb"));
    Ref<IAsset> nested = AssetServer::Get(*AssetServer::GetPath("/assets/images.sb#a#b"));
    ASSERT_NE(dynamic_cast<Image*>(nested.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Image*>(nested.get())->m_Width, 7);

    // While it lives the file is not read again: gone, the asset still comes back.
    std::filesystem::rename(m_Root + "/images.sb", m_Root + "/moved.sb");
    // The same object comes back although its file has been renamed, so the answer came from the
    // node.
    EXPECT_EQ(AssetServer::Get(*AssetServer::GetPath("/assets/images.sb")), first);
    // Drops the last reference, which empties the node. The next Get must go to the file, finds
    // none under the old name and returns null. The raw image pointer is dead from here on.
    first.reset();
    EXPECT_FALSE(AssetServer::Get(*AssetServer::GetPath("/assets/images.sb")));

    // Missing objects and objects of other classes give null.
    for (const char* path : {"/assets/moved.sb#nothing", "/assets/moved.sb#wrong", "/assets/none.sb",
                             "/assets/moved.sb#empty"})
        EXPECT_FALSE(AssetServer::Get(*AssetServer::GetPath(path))) << path;
}

// Follows "#scene" first without a loader and then with the stub, and finally "#self", which
// recurses until the nesting limit returns null.
TEST_F(PrismAssetServer, ExternalAssetsComeFromTheSceneFileLoaderOrTheirOwnPath)
{
    WriteDatabase("loop.sb");
    Mount();
    g_LoaderCalls = 0;
    // Without a loader, a scene file gives nothing.
    EXPECT_FALSE(AssetServer::Get(*AssetServer::GetPath("/assets/loop.sb#scene")));
    g_LoaderAnswer = new Image();
    SetExternalAssetLoader(&LoadSceneImage);
    // Starts the second half with new nodes that hold no assets. The stub installed just before
    // stays in place, since the restart affects only the tree.
    AssetServer::Shutdown();
    AssetServer::Init();
    Ref<IAsset> scene = AssetServer::Get(*AssetServer::GetPath("/assets/loop.sb#scene"));
    // Compares pointers: the loader's own object has to come through both the deserializer and
    // Get, not a copy of it.
    EXPECT_EQ(scene, g_LoaderAnswer);
    // One load asks the loader once; the count was set to 0 above because the global outlives a
    // single test.
    EXPECT_EQ(g_LoaderCalls, 1);
    // A reference that names itself ends, empty, instead of looping.
    EXPECT_FALSE(AssetServer::Get(*AssetServer::GetPath("/assets/loop.sb#self")));
}

} // namespace
} // namespace qf::prism
