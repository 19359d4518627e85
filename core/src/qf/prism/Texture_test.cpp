// Images and textures read from small databases made in the test: mip
// flags, one upload however often invalidated, the storage rules, level
// compaction, row updates, the texture-name pool, refused formats and cube
// faces; uploads seen through the GL recorder.
#include "qf/prism/Texture.h"

#include "platform/opengles/GLES.h"
#include "qf/prism/PrismTestDatabase.h"
#include "qf/prism/RenderCommand.h"
#include "qf/prism/Renderer.h"
#include "qf/reflect/DeserializationContext.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include "GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qf::prism {
namespace {

using namespace serialization;
using Stored = serialization::Object;

// Aggregate form lets a test write {8, 8} and get an RGBA level whose data size follows from its
// dimensions; a fourth value such as 10 overrides that size to build a level with too little data.
struct Level {
    int32_t m_Width;
    int32_t m_Height;
    const char* m_Format = "RGBA";
    // The stored data's size; -1 for the image's own.
    int m_Bytes = -1;
};

// A database of framework images and textures, as the content tools write them.
class TextureDatabase : public test::TestDatabase {
public:
    // The order of the names is part of the data: MakeImage and MakeCube store plain indices into
    // these lists. Face 0 is PositiveX and face 3 is NegativeY, and the format list must stay in
    // step with the one in IndexOfFormat.
    TextureDatabase()
    {
        m_FormatEnum = MakeEnum("ImageFormat", {"ALPHA", "LUMINANCE", "RGB", "RGBA", "PVRTC_2BPP_RGB",
                                                "PVRTC_2BPP_RGBA", "PVRTC_4BPP_RGB", "PVRTC_4BPP_RGBA", "DXT1",
                                                "DXT3", "DXT5"});
        m_WrapEnum = MakeEnum("TextureWrap", {"Repeat", "ClampToEdge"});
        m_FaceEnum = MakeEnum("TextureCubeFaceIndex",
                              {"PositiveX", "NegativeX", "PositiveY", "NegativeY", "PositiveZ", "NegativeZ"});
        m_Image = Db().CreateStruct("Image");
        m_Image.AddField("data", FieldType(TYPE_BULK, 0));
        m_Image.AddField("format", FieldType(TYPE_ENUM, m_FormatEnum));
        m_Image.AddField("width", FieldType(TYPE_INT32, 0));
        m_Image.AddField("height", FieldType(TYPE_INT32, 0));
        m_Texture = Db().CreateStruct("Texture");
        m_Texture.AddField("mipmaps", FieldType(TYPE_OBJECT, 0));
        m_Texture.AddField("width", FieldType(TYPE_INT32, 0));
        m_Texture.AddField("height", FieldType(TYPE_INT32, 0));
        m_Texture.AddField("wrap_s", FieldType(TYPE_ENUM, m_WrapEnum));
        m_Face = Db().CreateStruct("TextureCubeFace");
        m_Face.AddField("face", FieldType(TYPE_ENUM, m_FaceEnum));
        m_Face.AddField("mipmaps", FieldType(TYPE_OBJECT, 0));
        m_Cube = Db().CreateStruct("TextureCube");
        m_Cube.AddField("faces", FieldType(TYPE_OBJECT, 0));
        m_Cube.AddField("wrap_s", FieldType(TYPE_ENUM, m_WrapEnum));
    }

    Stored MakeImage(const Level& level)
    {
        Stored image = Db().CreateObject(m_Image);
        // RGB gets three bytes per pixel and every other format four, compressed ones included. A
        // 4x4 DXT3 level therefore holds 64 bytes, more than its single 16-byte block needs, so a
        // test of an unsupported format does not fail for lack of data.
        const int bytesPerPixel = std::strcmp(level.m_Format, "RGB") == 0 ? 3 : 4;
        std::vector<uint8_t> pixels(level.m_Bytes >= 0 ? size_t(level.m_Bytes)
                                                       : size_t(level.m_Width) * size_t(level.m_Height) * size_t(bytesPerPixel));
        // The bytes count upwards and wrap after 255.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i);
        SetBulk(image, "data", pixels);
        image.Set("format", IndexOfFormat(level.m_Format));
        image.Set("width", level.m_Width);
        image.Set("height", level.m_Height);
        return image;
    }

    Array MakeImages(const std::vector<Level>& levels)
    {
        Array list = Db().CreateArray(FieldType(TYPE_OBJECT, 0), int(levels.size()));
        for (size_t i = 0; i < levels.size(); ++i)
            list.Set(int(i), MakeImage(levels[i]));
        return list;
    }

    Stored MakeTexture(const std::vector<Level>& levels)
    {
        // The texture's own size is copied from level 0, or is 0 by 0 for an empty list, since
        // levels[0] must not be read then.
        Stored texture = Db().CreateObject(m_Texture);
        texture.Set("mipmaps", MakeImages(levels));
        texture.Set("width", levels.empty() ? 0 : levels[0].m_Width);
        texture.Set("height", levels.empty() ? 0 : levels[0].m_Height);
        return texture;
    }

    // Faces by index, in the given order; the wrap stored as Repeat.
    Stored MakeCube(const std::vector<std::pair<int, std::vector<Level>>>& faces)
    {
        Array list = Db().CreateArray(FieldType(TYPE_OBJECT, 0), int(faces.size()));
        // Equal face indices are neither merged nor sorted here, so a test can store one face
        // twice and see which one the reader keeps.
        for (size_t i = 0; i < faces.size(); ++i) {
            Stored face = Db().CreateObject(m_Face);
            face.Set("face", faces[i].first);
            face.Set("mipmaps", MakeImages(faces[i].second));
            list.Set(int(i), face);
        }
        Stored cube = Db().CreateObject(m_Cube);
        cube.Set("faces", list);
        cube.Set("wrap_s", 0);
        return cube;
    }

private:
    int IndexOfFormat(const char* format) const
    {
        const char* formats[] = {"ALPHA", "LUMINANCE", "RGB", "RGBA", "PVRTC_2BPP_RGB", "PVRTC_2BPP_RGBA",
                                 "PVRTC_4BPP_RGB", "PVRTC_4BPP_RGBA", "DXT1", "DXT3", "DXT5"};
        for (int i = 0; i < int(std::size(formats)); ++i) {
            if (std::strcmp(formats[i], format) == 0)
                return i;
        }
        // An unknown name gives -1, which MakeImage would store as the format unchanged.
        return -1;
    }

    int m_FormatEnum;
    int m_WrapEnum;
    int m_FaceEnum;
    Struct m_Image;
    Struct m_Texture;
    Struct m_Face;
    Struct m_Cube;
};

// A renderer without thread, uploads recorded, the capabilities restored.
class PrismTexture : public ::testing::Test {
protected:
    // Capabilities belong to the renderer as a whole, not to one test, so the old ones are saved
    // before the 1024 limits replace them. EXPECT is used because gtest's ASSERT macros return
    // from the function and cannot stand in a constructor.
    PrismTexture()
    {
        m_Saved = Renderer::GetCapabilities();
        Renderer::Capabilities capabilities;
        capabilities.m_MaxTextureSize = 1024;
        capabilities.m_MaxLevelSize = 1024;
        capabilities.m_MaxLevelAvailable = true;
        Renderer::SetCapabilities(capabilities);
        EXPECT_TRUE(Renderer::Create());
    }
    ~PrismTexture() override
    {
        // Textures local to a test body have ended by now and may have recorded deletions, so the
        // queue is run before the renderer goes. The members below are still alive here, because
        // they are destroyed after this body.
        Renderer::RunCommands();
        Renderer::Destroy();
        Renderer::SetCapabilities(m_Saved);
    }

    // Members are built in this order before the constructor body runs, so the fake GL context and
    // the recorder already exist when Renderer::Create is called.
    TextureDatabase m_Content;
    zt::FakeGLContext m_Context;
    zt::GLRecorder m_GL;
    Renderer::Capabilities m_Saved;
};

TEST_F(PrismTexture, ReadingRecordsOneUploadAndTheStorageFlagsDecideWhatStays)
{
    struct Case {
        int32_t m_Flags;
        size_t m_ImagesAfter;
        bool m_DataAfter;
    };
    // Flags 2 should drop the images after the upload, 3 should keep both images with their bytes,
    // and 6 should keep both images but free their bytes.
    for (const Case& row : {Case{2, 0, false}, Case{3, 2, true}, Case{6, 2, false}}) {
        Ref<Texture> texture = m_Content.Read<Texture>(m_Content.MakeTexture({{8, 8}, {4, 4}}));
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->HasMips());
        EXPECT_EQ(texture->GetMipmapCount(), 2);
        // Reading recorded the upload; invalidating again before it ran adds none.
        EXPECT_TRUE(texture->IsUploadPending());
        texture->Invalidate();
        texture->Invalidate();
        EXPECT_EQ(Renderer::GetResourceCommandCount(), 1u);
        // The flags change after the upload was recorded but before it runs. The rows can differ
        // only because the upload reads the flags at the time it executes.
        texture->m_StorageFlags = row.m_Flags;
        m_GL.ClearCalls();
        EXPECT_EQ(Renderer::RunCommands(), 1u);
        EXPECT_FALSE(texture->IsUploadPending());
        EXPECT_NE(texture->m_GLName, 0u);
        // Both levels count: 256 bytes for 8x8 plus 64 for 4x4 gives 320, even where the images
        // themselves are dropped.
        EXPECT_EQ(texture->m_ByteSize, 8 * 8 * 4 + 4 * 4 * 4);
        EXPECT_EQ(m_GL.CountCalls("glTexImage2D"), 2u);
        // A wrong size must stop the test here, because the next check reads through GetMipmap(0).
        ASSERT_EQ(texture->m_Mipmaps.size(), row.m_ImagesAfter) << row.m_Flags;
        if (row.m_ImagesAfter > 0) {
            EXPECT_EQ(texture->GetMipmap(0)->m_Data.GetSize() > 0, row.m_DataAfter) << row.m_Flags;
        }
        // Ending the texture records the deletion of its GL texture.
        const uint32_t name = texture->m_GLName;
        texture.reset();
        m_GL.ClearCalls();
        // Running the deletion also empties the queue, which the check for exactly one command in
        // the next row depends on.
        EXPECT_EQ(Renderer::RunCommands(), 1u);
        EXPECT_EQ(m_GL.GetCalls(), std::vector<std::string>{zt::GLCallText("glDeleteTextures", 1, std::vector<GLuint>{name})});
    }
    Ref<Texture> single = m_Content.Read<Texture>(m_Content.MakeTexture({{8, 8}}));
    EXPECT_FALSE(single->HasMips());
}

TEST_F(PrismTexture, LevelsTooLargeForGLAreSkippedWithoutUsingUpAGLLevel)
{
    // With the limit of 1024 from the fixture, the 2048 wide level is left out, the 1024 wide one
    // becomes GL level 0 and the 512 wide one GL level 1.
    Ref<Texture> texture = m_Content.Read<Texture>(m_Content.MakeTexture({{2048, 4}, {1024, 2}, {512, 1}}));
    ASSERT_TRUE(texture);
    // Keeping the images matters here: the expected calls below are built from the data pointers
    // of levels 1 and 2 after the upload has run.
    texture->m_StorageFlags = BaseTexture::kUpload | BaseTexture::kKeepImages;
    m_GL.ClearCalls();
    Renderer::RunCommands();
    EXPECT_EQ(m_GL.GetCalls("glTexImage2D"),
              (std::vector<std::string>{
                  zt::GLCallText("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 1024, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                 static_cast<const void*>(texture->GetMipmap(1)->m_Data.GetConstData())),
                  zt::GLCallText("glTexImage2D", GL_TEXTURE_2D, 1, GL_RGBA, 512, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                 static_cast<const void*>(texture->GetMipmap(2)->m_Data.GetConstData()))}));
    // The first level at most 1024 in both directions is level 1.
    const std::vector<std::string> parameters = m_GL.GetCalls("glTexParameteri");
    // Calling back() on an empty vector is undefined, so the test stops here if no parameter was
    // set.
    ASSERT_FALSE(parameters.empty());
    EXPECT_EQ(parameters.back(), zt::GLCallText("glTexParameteri", GL_TEXTURE_2D, 0x813D, 1));
}

TEST_F(PrismTexture, TheFirstLevelSwitchSkipsLevelZeroOnlyWithSeveralLevels)
{
    // The switch is a global that outlives this test, so it has to be turned on again below.
    s_UploadFirstMipmapLevel = false;
    Ref<Texture> pair = m_Content.Read<Texture>(m_Content.MakeTexture({{8, 8}, {4, 4}}));
    Ref<Texture> single = m_Content.Read<Texture>(m_Content.MakeTexture({{16, 16}}));
    m_GL.ClearCalls();
    Renderer::RunCommands();
    // Restored before the first assertion, so that a failure cannot leave it off for later tests.
    s_UploadFirstMipmapLevel = true;
    const std::vector<std::string> uploads = m_GL.GetCalls("glTexImage2D");
    ASSERT_EQ(uploads.size(), 2u);
    // The pair sends just its 4x4 level, moved to GL level 0, while the single texture still sends
    // its 16x16 level because it has no other.
    EXPECT_NE(uploads[0].find("(3553, 0, 6408, 4, 4,"), std::string::npos) << uploads[0];
    EXPECT_NE(uploads[1].find("(3553, 0, 6408, 16, 16,"), std::string::npos) << uploads[1];
}

TEST_F(PrismTexture, LaterUpdatesSendOnlyTheChangedRows)
{
    Ref<Texture> texture = m_Content.Read<Texture>(m_Content.MakeTexture({{32, 64}}));
    // The first run uploads the whole image. Keeping it afterwards lets the test mark part of it
    // dirty and have just that part sent.
    texture->m_StorageFlags = BaseTexture::kUpload | BaseTexture::kKeepImages;
    Renderer::RunCommands();
    Image* image = texture->GetMipmap(0);
    // The region covers 10 rows from row 10 of a 64 row image, but the expected call starts at row
    // 64 - 10 - 10 = 44, so the two count rows from opposite ends. A row is 32 * 4 = 128 bytes,
    // which puts the expected data pointer at 44 * 128 = 5632.
    image->m_DirtyRegion = {0, 10, 32, 10};
    texture->Invalidate();
    m_GL.ClearCalls();
    Renderer::RunCommands();
    EXPECT_EQ(m_GL.GetCalls("glTexSubImage2D"),
              std::vector<std::string>{zt::GLCallText("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 44, 32, 10, GL_RGBA,
                                                      GL_UNSIGNED_BYTE,
                                                      static_cast<const void*>(image->m_Data.GetConstData() + 44 * 128))});
    EXPECT_EQ(m_GL.CountCalls("glTexImage2D"), 0u);
}

TEST_F(PrismTexture, NamesComeFromAPoolOfThirtyTwoAndUnknownFormatsAreRefused)
{
    // The pool may hold names of earlier tests: count the batches from its state now.
    int32_t index = g_TexturePool != nullptr ? g_TexturePoolIndex : -1;
    // This replays the pool's arithmetic for 33 names. With no pool, batches are made at the first
    // and the last name, giving 2; with the index at 10, the 22 names left run out once, giving 1.
    size_t expectedBatches = 0;
    for (int i = 0; i < 33; ++i) {
        if (index < 0 || index > 31) {
            ++expectedBatches;
            index = 0;
        }
        ++index;
    }
    // Holding every texture keeps all 33 alive until their uploads run, so each one takes a name.
    std::vector<Ref<Texture>> textures;
    for (int i = 0; i < 33; ++i)
        textures.push_back(m_Content.Read<Texture>(m_Content.MakeTexture({{2, 2}})));
    m_GL.ClearCalls();
    Renderer::RunCommands();
    EXPECT_EQ(m_GL.CountCalls("glGenTextures"), expectedBatches);
    // The index points at the next free name, so the last texture to upload owns the one just
    // before it.
    EXPECT_EQ(textures[32]->m_GLName, g_TexturePool[g_TexturePoolIndex - 1]);

    // DXT3 without the S3TC extension: logged and not sent as format 0.
    Ref<Texture> compressed = m_Content.Read<Texture>(m_Content.MakeTexture({{4, 4, "DXT3"}}));
    m_GL.ClearCalls();
    Renderer::RunCommands();
    EXPECT_EQ(m_GL.CountCalls("glCompressedTexImage2D"), 0u);
    EXPECT_EQ(m_GL.CountCalls("glTexImage2D"), 0u);
    // Too few bytes for the size: refused, not read past.
    Ref<Texture> short_ = m_Content.Read<Texture>(m_Content.MakeTexture({{64, 64, "RGBA", 10}}));
    m_GL.ClearCalls();
    Renderer::RunCommands();
    EXPECT_EQ(m_GL.CountCalls("glTexImage2D"), 0u);
    // ALPHA goes as GL_ALPHA.
    Ref<Texture> alpha = m_Content.Read<Texture>(m_Content.MakeTexture({{4, 4, "ALPHA"}}));
    m_GL.ClearCalls();
    Renderer::RunCommands();
    const std::vector<std::string> uploads = m_GL.GetCalls("glTexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    // GL_ALPHA has to appear twice, as the internal format before the size and as the pixel format
    // after the border.
    EXPECT_NE(uploads[0].find(std::to_string(GL_ALPHA) + ", 4, 4, 0, " + std::to_string(GL_ALPHA)), std::string::npos)
        << uploads[0];
}

TEST_F(PrismTexture, CubesKeepTheLaterOfTwoEqualFacesAndAlwaysClamp)
{
    // Face 0 comes twice, first with one 4x4 level and then with 8x8 and 4x4. The checks for two
    // levels and a width of 8 pass only if the second entry replaced the first.
    Ref<TextureCube> cube = m_Content.Read<TextureCube>(
        m_Content.MakeCube({{0, {{4, 4}}}, {1, {{4, 4}}}, {0, {{8, 8}, {4, 4}}}}));
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->GetMipmapCount(), 2);
    EXPECT_TRUE(cube->HasMips());
    EXPECT_EQ(cube->GetMipmap(TextureCubeFaceIndex::PositiveX, 0)->m_Width, 8);
    // MakeCube stored Repeat, so clamping here shows that the stored wrap is overridden.
    EXPECT_EQ(cube->m_WrapS, TextureWrap::ClampToEdge);
    EXPECT_EQ(cube->m_WrapT, TextureWrap::ClampToEdge);
    m_GL.ClearCalls();
    Renderer::RunCommands();
    // PositiveX gives 256 + 64 and NegativeX 64, 384 in all; the replaced 4x4 face adds nothing.
    EXPECT_EQ(cube->m_ByteSize, 8 * 8 * 4 + 4 * 4 * 4 + 4 * 4 * 4);
    // Level by level, face by face, levels not compacted.
    const std::vector<std::string> uploads = m_GL.GetCalls("glTexImage2D");
    // NegativeX has no second level, so three uploads remain, and PositiveX level 1 comes after
    // level 0 of both faces.
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_NE(uploads[0].find(std::to_string(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + ", 0,"), std::string::npos);
    EXPECT_NE(uploads[1].find(std::to_string(GL_TEXTURE_CUBE_MAP_NEGATIVE_X) + ", 0,"), std::string::npos);
    EXPECT_NE(uploads[2].find(std::to_string(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + ", 1,"), std::string::npos);

    // Face 3 does hold a level, yet the count is 0: the cube takes its level count from PositiveX.
    Ref<TextureCube> withoutPositiveX = m_Content.Read<TextureCube>(m_Content.MakeCube({{3, {{4, 4}}}}));
    EXPECT_EQ(withoutPositiveX->GetMipmapCount(), 0);
    EXPECT_FALSE(withoutPositiveX->HasMips());
}

TEST(PrismTextureWithoutRenderer, ALevelThatIsNotAnImageIsMissingAndHoldsNothing)
{
    TextureDatabase content;
    // Built without the fixture, so no renderer exists and no command can hold a reference to the
    // texture.
    Stored stored = content.MakeTexture({{4, 4}, {2, 2}});
    // The second level names the texture itself.
    stored.GetArray("mipmaps").Set(1, stored);
    Ref<Texture> texture = content.Read<Texture>(stored);
    ASSERT_TRUE(texture);
    EXPECT_NE(texture->GetMipmap(0), nullptr);
    EXPECT_EQ(texture->GetMipmap(1), nullptr);
    // The slot stays in the list but is empty, so later levels would keep their index.
    EXPECT_FALSE(texture->m_Mipmaps[1]);
    // If slot 1 had kept the texture, it would hold a reference to itself and survive the reset;
    // the weak reference would then still find it.
    WeakRef<Texture> watch(texture.get());
    texture.reset();
    EXPECT_EQ(watch.Get(), nullptr);
}

TEST(PrismTextureWithoutRenderer, RecordsNoUploadAndNoDeletion)
{
    // Relies on every earlier fixture having destroyed its renderer.
    ASSERT_FALSE(Renderer::IsInit());
    TextureDatabase content;
    Ref<Texture> texture = content.Read<Texture>(content.MakeTexture({{4, 4}}));
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->IsUploadPending());
    // A GL name set by hand gives the ending texture something to delete, so the count of 0 comes
    // from the absent renderer and not from a missing name.
    texture->m_GLName = 5;
    texture.reset();
    EXPECT_EQ(Renderer::GetResourceCommandCount(), 0u);
}

} // namespace
} // namespace qf::prism
