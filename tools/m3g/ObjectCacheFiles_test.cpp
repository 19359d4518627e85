// The object cache over real scene files made by the writer: shared loads by
// normalised path, remembered failures, the size limit of compressed images,
// and files whose external images name themselves.
#include "SceneGraphWriter.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"

#include "platform/posix/PosixFileSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using midp::ReferenceCountedPointer;
using qf::m3g::Object3DVector;

// Each test writes small scene files to a temporary directory, loads them through its own
// ObjectCache and checks the roots that come back, often by pointer, since two requests served by
// one cached load return the same object. WriteScene and WriteAppearanceNaming make the files, and
// TextureImage reaches from loaded roots to the image of the first texture. An assertion that
// fails in WriteScene leaves that helper alone, so the calling test runs on and fails at its own
// checks.
void WriteScene(const std::string& path, m3g::Object3D* root, zm3g::SceneGraphWriter& writer)
{
    ASSERT_TRUE(writer.AddRoot(root)) << writer.GetError();
    const std::vector<uint8_t> bytes = writer.Write();
    ASSERT_TRUE(zt::WriteFile(path, std::string(bytes.begin(), bytes.end())));
}

// A file holding one appearance whose texture image names `external`.
void WriteAppearanceNaming(const std::string& path, const std::string& external)
{
    auto* image = new m3g::Image2D();
    const unsigned char rgb[3] = {1, 2, 3};
    image->Set(m3g::Image2D::RGB, 1, 1);
    image->Commit(rgb, false);
    ReferenceCountedPointer<m3g::Appearance> appearance = new m3g::Appearance();
    appearance->SetName("look");
    appearance->SetTexture(0, new m3g::Texture2D(image));
    zm3g::SceneGraphWriter writer;
    // The name is tied to the image by pointer, so this must be the very image the texture holds,
    // and it must be set before WriteScene has the writer produce its bytes.
    writer.SetExternalImageName(image, external);
    WriteScene(path, appearance.get(), writer);
}

// Gives null unless there is exactly one root, it is an appearance and its texture 0 is set, so a
// failed load shows up as null. The pointer is borrowed: something else has to keep the image
// alive.
m3g::Image2D* TextureImage(const Object3DVector& roots)
{
    if (roots.size() != 1)
        return nullptr;
    auto* appearance = m3g::m3g_cast<m3g::Appearance>(roots[0].get());
    return appearance && appearance->GetTexture(0) ? appearance->GetTexture(0)->GetImage() : nullptr;
}

TEST(ObjectCacheFiles, DotComponentsShareOneLoadAndNamelessRootsGetTheNormalisedPath)
{
    const std::string dir = zt::MakeTempDir("cache");
    ReferenceCountedPointer<m3g::Group> group = new m3g::Group();
    zm3g::SceneGraphWriter writer;
    // The group is left without a name, so the name checked at the end can come only from the
    // cache.
    WriteScene(dir + "/model.m3g", group.get(), writer);

    // Platform ("@") paths are used as they stand; virtual paths are normalised.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), dir.c_str(), "/cache-models");

    qf::m3g::ObjectCache cache;
    // The dotted spelling goes first, so the name check below shows that the root is named after
    // the normalised path and not after the path as first asked for.
    Object3DVector dotted = cache.GetObjects("/cache-models/./model.m3g");
    Object3DVector plain = cache.GetObjects("/cache-models/model.m3g");
    ASSERT_EQ(dotted.size(), 1u);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(dotted[0].get(), plain[0].get());
    EXPECT_EQ(plain[0]->GetName(), "/cache-models/model.m3g");
}

TEST(ObjectCacheFiles, AMissingFileStaysEmptyUntilReleased)
{
    const std::string dir = zt::MakeTempDir("cache-missing");
    const std::string path = "@" + dir + "/late.m3g";
    qf::m3g::ObjectCache cache;
    EXPECT_TRUE(cache.GetObjects(path.c_str()).empty());

    ReferenceCountedPointer<m3g::Group> group = new m3g::Group();
    zm3g::SceneGraphWriter writer;
    WriteScene(dir + "/late.m3g", group.get(), writer);
    // The file exists by now, but the empty result of the first request is remembered and answers
    // this one too.
    EXPECT_TRUE(cache.GetObjects(path.c_str()).empty());

    // Releasing the path drops the remembered failure, so the next request reads the file.
    cache.ReleaseObjects(path.c_str());
    EXPECT_EQ(cache.GetObjects(path.c_str()).size(), 1u);
}

TEST(ObjectCacheFiles, ACachedImageKeepsItsSizeWhenTheLimitIsSetLater)
{
    const std::string dir = zt::MakeTempDir("cache-limit");
    std::vector<unsigned char> chain;
    // Lays the mip levels of sides 16, 8, 4, 2 and 1 one after another, largest first; the loop
    // ends when 1 / 2 gives 0. The fill byte is arbitrary, as the test looks at sizes and not at
    // pixels.
    for (int side = 16; side >= 1; side /= 2)
        chain.resize(chain.size() + m3g::Image2D::GetDataSizeForFormat(m3g::Image2D::PVRTC_RGB_4BPP, side, side), 0x5A);
    ReferenceCountedPointer<m3g::Image2D> image = new m3g::Image2D();
    image->Set(m3g::Image2D::PVRTC_RGB_4BPP, 16, 16);
    image->Commit(chain.data(), false);
    zm3g::SceneGraphWriter writer;
    WriteScene(dir + "/texture.m3g", image.get(), writer);
    const std::string path = "@" + dir + "/texture.m3g";

    qf::m3g::ObjectCache cache;
    Object3DVector full = cache.GetObjects(path.c_str());
    // The limit acts when a file is loaded, not when a cached object is handed out, so the next
    // request still gets the 16 wide image.
    cache.m_MaxCompressedTextureSize = 8;
    Object3DVector cached = cache.GetObjects(path.c_str());
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].get(), full[0].get());
    EXPECT_EQ(m3g::m3g_cast<m3g::Image2D>(cached[0].get())->GetWidth(), 16);

    // After the release the file is loaded anew under the limit of 8, and the 16 wide image comes
    // back 8 wide.
    cache.ReleaseObjects(path.c_str());
    Object3DVector reduced = cache.GetObjects(path.c_str());
    ASSERT_EQ(reduced.size(), 1u);
    EXPECT_EQ(m3g::m3g_cast<m3g::Image2D>(reduced[0].get())->GetWidth(), 8);
}

// Files whose external images lead back to a file still being loaded end
// with the placeholder instead of loading without end.
TEST(ObjectCacheFiles, ExternalImagesThatLeadBackToTheirOwnFileGetThePlaceholder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // file, the file its image names
    };
    // In the second case loading a.m3g leads to b.m3g, whose image names a.m3g again while that is
    // still loading.
    const Case cases[] = {
        {"a file naming itself", {{"a.m3g", "a.m3g"}}},
        {"two files naming each other", {{"a.m3g", "b.m3g"}, {"b.m3g", "a.m3g"}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string dir = zt::MakeTempDir("cache-cycle");
        // All files of a case are written before the first load, because loading a.m3g opens the
        // files it names.
        for (const auto& [file, external] : test.files)
            WriteAppearanceNaming(dir + "/" + file, external);

        // Both cases use a.m3g, so each gets a fresh directory and a fresh cache.
        qf::m3g::ObjectCache cache;
        Object3DVector roots = cache.GetObjects(("@" + dir + "/a.m3g").c_str());
        // The first root of the named file is an appearance, not an image,
        // so every file's texture ends with the placeholder.
        EXPECT_EQ(TextureImage(roots), cache.GetExternalImagePlaceholder().get());
        // The loop must not leave a file remembered as failed: each one still gives its single
        // root.
        for (const auto& [file, external] : test.files)
            EXPECT_EQ(cache.GetObjects(("@" + dir + "/" + file).c_str()).size(), 1u) << file;
    }
}

TEST(ObjectCacheFiles, AFileThatNamesAnImageFileGetsThatImage)
{
    const std::string dir = zt::MakeTempDir("cache-image");
    ReferenceCountedPointer<m3g::Image2D> picture = new m3g::Image2D();
    const unsigned char rgba[4] = {9, 8, 7, 6};
    picture->Set(m3g::Image2D::RGBA, 1, 1);
    picture->Commit(rgba, false);
    // The name is stored in the file and tells this picture apart from the placeholder.
    picture->SetName("picture");
    zm3g::SceneGraphWriter imageWriter;
    WriteScene(dir + "/picture.m3g", picture.get(), imageWriter);
    // The external name has no directory; the picture is found beside the file that names it.
    WriteAppearanceNaming(dir + "/first.m3g", "picture.m3g");
    WriteAppearanceNaming(dir + "/second.m3g", "picture.m3g");

    qf::m3g::ObjectCache cache;
    // The root vectors end with their statements, so the image pointers rely on the cache, which
    // stays in scope until the last check.
    m3g::Image2D* first = TextureImage(cache.GetObjects(("@" + dir + "/first.m3g").c_str()));
    m3g::Image2D* second = TextureImage(cache.GetObjects(("@" + dir + "/second.m3g").c_str()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "picture");
    EXPECT_EQ(first, second);
}

} // namespace
