// The zm3g command: the demo scene it writes loads, with its texture file.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/m3g/ObjectCache.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int RunZm3g(const std::string& arguments)
{
    return zt::RunCommand(std::string(ZM3G_BINARY) + " " + arguments + " > /dev/null 2>&1");
}

TEST(Zm3g, DemoSceneAndItsTextureLoad)
{
    const char* const variants[] = {"", "--plain", "--plain --version standard", "--version 2"};
    for (const char* variant : variants) {
        SCOPED_TRACE(variant);
        const std::string dir = zt::MakeTempDir("zm3g");
        ASSERT_EQ(RunZm3g("demo '" + dir + "/demo.m3g' " + variant), 0);

        qf::m3g::ObjectCache cache;
        qf::m3g::Object3DVector roots = cache.GetObjects(("@" + dir + "/demo.m3g").c_str());
        ASSERT_EQ(roots.size(), 1u);
        auto* skin = m3g::m3g_cast<m3g::SkinnedMesh>(roots[0]->Find(qf::CString("skin")));
        ASSERT_NE(skin, nullptr);
        auto* appearance = m3g::m3g_cast<m3g::Appearance>(skin->GetSubmesh(0)->GetAppearance());
        ASSERT_NE(appearance, nullptr);
        m3g::Image2D* image = appearance->GetTexture(0)->GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetName(), "demo-texture");
        EXPECT_EQ(image->GetWidth(), 4);
    }
}

TEST(Zm3g, StandardSectionChecksumCoversTheWholeSection)
{
    const std::string dir = zt::MakeTempDir("zm3g-standard");
    ASSERT_EQ(RunZm3g("demo '" + dir + "/demo.m3g' --plain --version standard"), 0);
    std::ifstream file(dir + "/demo.m3g", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u32At = [&](size_t offset) {
        uint32_t value = 0;
        std::memcpy(&value, &bytes[offset], 4);
        return value;
    };

    // After the 12 identifier bytes: compression byte, total length,
    // uncompressed length, the records, and the Adler-32 of all of those.
    size_t offset = 12;
    int sections = 0;
    while (offset < bytes.size()) {
        ASSERT_LE(offset + 13, bytes.size());
        EXPECT_EQ(bytes[offset], 0);
        const uint32_t length = u32At(offset + 1);
        ASSERT_GE(length, 13u);
        ASSERT_LE(offset + length, bytes.size());
        EXPECT_EQ(u32At(offset + 5), length - 13) << "the uncompressed length is the records'";
        EXPECT_EQ(u32At(offset + length - 4), adler32(1, &bytes[offset], length - 4));
        offset += length;
        ++sections;
    }
    EXPECT_EQ(offset, bytes.size());
    EXPECT_GE(sections, 1);
}

TEST(Zm3g, RefusesBadArguments)
{
    const std::string dir = zt::MakeTempDir("zm3g-bad");
    const char* const arguments[] = {"", "demo", "scene x.m3g", "demo x.m3g --version 4", "demo x.m3g --gzip"};
    for (const char* argument : arguments) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(RunZm3g(argument), 2);
    }
    EXPECT_NE(RunZm3g("demo '" + dir + "/no/such/dir/demo.m3g'"), 0);
    EXPECT_EQ(RunZm3g("demo ''"), 2);
}

// A folder given for OUT is refused before anything is written, in it or
// beside it.
TEST(Zm3g, FolderForTheSceneFileIsRefusedWritingNothing)
{
    const std::string parent = zt::MakeTempDir("zm3g-folder");
    const std::string dir = parent + "/scenes";
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    for (const std::string& out : {dir, dir + "/"}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(RunZm3g("demo '" + out + "'"), 1);
        EXPECT_TRUE(std::filesystem::is_empty(parent + "/scenes"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent), std::filesystem::directory_iterator()),
                  1);
    }
}

} // namespace
