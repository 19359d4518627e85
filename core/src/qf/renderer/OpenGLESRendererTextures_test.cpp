// The renderer's texture uploads as GL calls, checked with the recording GL
// layer: which levels are sent, the parameters of new textures and their
// changes, the changed-rows updates with their flipped offsets, compressed
// uploads and updates, render-target textures, the texture list, and the
// texture units handed to the renderer API.
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "GLRecorder.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/renderer/TexturesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m3g {
namespace {

using textures_test::CurrentContextBinder;
using zt::GLCallText;
using zt::kAnyGLPointer;

// Runs a renderer against a recorded GL, so the tests compare call texts instead of pixels. Each
// test starts with a fresh renderer and an empty call list.
class TexturesRecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the renderer exists, so that a size query made while it is built already
        // finds 4096.
        m_GL.SetIntegers(GL_MAX_TEXTURE_SIZE, {4096});
        qf::gles::Init(2);
        m_Renderer.reset(new OpenGLESRenderer(&m_Binder));
        // Drops the calls made during setup, so counts and indexes in the tests start from zero.
        m_GL.ClearCalls();
    }

    // The upload calls recorded so far, in order.
    std::vector<std::string> Uploads() const
    {
        std::vector<std::string> uploads;
        for (const std::string& call : m_GL.GetCalls()) {
            for (const char* name : {"glTexImage2D(", "glTexSubImage2D(", "glCompressedTexImage2D(",
                                     "glCompressedTexSubImage2D("}) {
                // Finding the name at position 0 is a prefix test; the opening parenthesis in the
                // name makes it match the whole function name.
                if (call.rfind(name, 0) == 0)
                    uploads.push_back(call);
            }
        }
        return uploads;
    }

    // Only the minification filter and the S wrap can vary; the rest stays fixed, so a test can
    // tell which single parameter caused a call.
    void Bind(Image2D* image, int32_t minification = GL_NEAREST, int32_t wrapS = GL_REPEAT)
    {
        m_Renderer->BindImage(image, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_NEAREST, minification, wrapS, GL_REPEAT);
    }

    // Declared before the renderer and therefore destroyed after it, so the recorder, context and
    // binder still exist while the renderer shuts down.
    zt::GLRecorder m_GL;
    zt::FakeGLContext m_Context;
    CurrentContextBinder m_Binder;
    boost::intrusive_ptr<OpenGLESRenderer> m_Renderer;
};

// The expected text for one PVRTC level. The pointer is a wildcard because the address of the
// pixels differs from run to run.
std::string CompressedUpload(int level, int width, int height, int size)
{
    return GLCallText("glCompressedTexImage2D", GL_TEXTURE_2D, level, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, width,
                      height, 0, size, kAnyGLPointer);
}

// Checks the size limit in UploadImage: discarded levels and the debug maximum both remove levels
// from the top of a chain, but an image with one level is sent whatever its size.
TEST_F(TexturesRecorderTest, MipSelectionDropsTheLargestLevelsOfMipmappedImagesOnly)
{
    struct Case {
        const char* name;
        int format, side, discard, debugMaximum;
        std::vector<std::string> first;
        // `first` lists the leading uploads in order and `count` is the total. Starting at 512
        // leaves 10 levels down to 1 x 1, starting at 256 leaves 9. At half a byte per pixel 512 x
        // 512 is 131072 bytes.
        size_t count;
    } cases[] = {
        {"2048 with two discarded", 124, 2048, 2, 4096,
         {CompressedUpload(0, 512, 512, 131072), CompressedUpload(1, 256, 256, 32768)}, 10},
        {"debug maximum 256", 124, 1024, 0, 256, {CompressedUpload(0, 256, 256, 32768)}, 9},
        {"single level at full size",
         99,
         1024,
         2,
         256,
         {GLCallText("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB, 1024, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     kAnyGLPointer)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one renderer, so both settings are written each time and none leaks from
        // the case before.
        m_Renderer->SetDiscardMipLevels(c.discard);
        m_Renderer->SetDebugMaxTextureSize(c.debugMaximum);
        midp::ReferenceCountedPointer<Image2D> image(new Image2D(c.format, c.side, c.side));
        m_GL.ClearCalls();
        Bind(image.get());
        const std::vector<std::string> uploads = Uploads();
        ASSERT_EQ(uploads.size(), c.count);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(uploads[i], c.first[i]);
        // Numbered from GL level 0 down to the 1 x 1 level.
        if (c.format == 124) {
            // The smallest level has the index count - 1 and still takes 32 bytes, the floor of
            // the size rule.
            EXPECT_EQ(uploads.back(), CompressedUpload(int(c.count) - 1, 1, 1, 32));
        }
    }
}

// Compares the complete call list, so it also fixes the order: bind, parameters, max level,
// alignment, pixels. An additional call from the closing loop of BindImage would make it fail.
TEST_F(TexturesRecorderTest, ANewTextureSendsItsParametersAndMaxLevelOnce)
{
    // The max level depends on the size: 0 for 256 x 256 and 1 for 1024 x 512.
    struct Case {
        int width, height, maxLevel;
    } cases[] = {{256, 256, 0}, {1024, 512, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        midp::ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::RGBA, c.width, c.height));
        m_GL.ClearCalls();
        m_Renderer->BindImage(image.get(), GL_TEXTURE_2D, GL_TEXTURE_2D, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST,
                              GL_CLAMP_TO_EDGE, GL_REPEAT);
        // The name is known only after the bind, so the expected list is built from it here.
        const GLuint name = image->FindPlatformData()->m_TextureName;
        ASSERT_NE(name, 0u);
        const std::vector<std::string> expected = {
            GLCallText("glBindTexture", GL_TEXTURE_2D, name),
            GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
            GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST),
            GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
            GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT),
            GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, c.maxLevel),
            GLCallText("glPixelStorei", GL_UNPACK_ALIGNMENT, 4),
            GLCallText("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       kAnyGLPointer),
        };
        // Name generation is taken out of the list, because the test is about what happens to a
        // name once it exists.
        std::vector<std::string> calls = m_GL.GetCalls();
        calls.erase(std::remove_if(calls.begin(), calls.end(),
                                   [](const std::string& call) { return call.rfind("glGenTextures", 0) == 0; }),
                    calls.end());
        EXPECT_EQ(calls, expected);
        EXPECT_FALSE(image->IsInvalid());
        // The estimate adds a third for a mip chain, though one level is uploaded here: 256 x 256
        // gives 262144 + 87381 = 349525 bytes.
        EXPECT_EQ(image->FindPlatformData()->m_ByteSize, c.width * c.height * 4 + c.width * c.height * 4 / 3);
    }
}

// Follows one image through four binds: new, unchanged, with another filter, and changed together
// with another wrap.
TEST_F(TexturesRecorderTest, FiltersAndWrapsAreSentOnlyWhenTheyChange)
{
    midp::ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::RGBA, 8, 8));
    // The first bind creates the texture and records nearest filters and repeat wraps, the state
    // the later binds are compared with.
    Bind(image.get());
    m_GL.ClearCalls();

    // Unchanged: the name is bound and nothing else goes out.
    Bind(image.get());
    // Pushes out cached state before counting, so a parameter still waiting in the cache would be
    // seen.
    qf::gles::FlushStateCache();
    EXPECT_EQ(m_GL.CountCalls("glTexParameteri"), 0u);
    EXPECT_TRUE(Uploads().empty());

    // Only the minification filter differs from the record, so one call is expected out of four
    // possible.
    Bind(image.get(), GL_LINEAR);
    EXPECT_EQ(m_GL.GetCalls("glTexParameteri"),
              std::vector<std::string>{GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR)});

    // A changed image re-uploads into the same name; a wrap that changed
    // with it is sent too.
    m_GL.ClearCalls();
    image->Invalidate({0, 0, 8, 8});
    // GL_LINEAR was recorded by the bind before, so only the S wrap goes out along with the
    // pixels.
    Bind(image.get(), GL_LINEAR, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(m_GL.GetCalls("glTexParameteri"),
              std::vector<std::string>{GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)});
    // The texture has storage already, which is why the pixels below arrive by glTexSubImage2D and
    // no new name is generated.
    EXPECT_EQ(m_GL.CountCalls("glGenTextures"), 0u);
    EXPECT_EQ(Uploads(), std::vector<std::string>{GLCallText("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, 8, 8, GL_RGBA,
                                                             GL_UNSIGNED_BYTE, kAnyGLPointer)});
}

// Covers both sources of UpdateImageRows, the changed-rows block and the level's own data, and how
// each is clipped against the changed region.
TEST_F(TexturesRecorderTest, ChangedRowsAreSentAloneWithAFlippedOffset)
{
    // Rows 10 to 12 from the top of a 64-row image start at 64 - 13 = 51 in GL's count from the
    // bottom.
    const std::string threeRows =
        GLCallText("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 51, 64, 3, GL_RGBA, GL_UNSIGNED_BYTE, kAnyGLPointer);
    // `block` tells whether the image keeps a changed-rows block for rows 10 to 12, and `changed`
    // is the region invalidated afterwards.
    struct Case {
        const char* name;
        bool block;
        qf::BaseRectangle<int> changed;
        std::vector<std::string> expected;
    } cases[] = {
        {"from the changed-rows block", true, {0, 10, 64, 3}, {threeRows}},
        {"from the level data", false, {0, 10, 64, 3}, {threeRows}},
        {"a changed column inside the block", true, {5, 10, 1, 3}, {threeRows}},
        {"a change beside the block", true, {0, 30, 64, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midp::ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::RGBA, 64, 64));
        // This bind allocates the texture, so that the one after the change takes the update path.
        Bind(image.get());
        if (c.block)
            image->SetSubImageDataRegion({0, 10, 64, 3});
        image->Invalidate(c.changed);
        m_GL.ClearCalls();
        Bind(image.get());
        // The one-pixel column still sends 64 pixels per row, since columns only decide whether
        // there is overlap. In the last case the rows start at 30 but the block ends before 13, so
        // nothing is sent.
        EXPECT_EQ(Uploads(), c.expected);
        // Holds for the last case too: the image counts as valid even though no row went out.
        EXPECT_FALSE(image->IsInvalid());
    }
}

// The two ways of sending a compressed chain must give the same calls: one takes each level from
// the image, the other works the sizes out from the base level.
TEST_F(TexturesRecorderTest, CompressedChainsUploadAndUpdateLevelByLevel)
{
    // Side and bytes per level. 64 x 64 at half a byte per pixel is 2048, each step quarters it,
    // and from side 8 on the floor of 32 holds.
    const std::vector<std::pair<int, int>> chain = {{64, 2048}, {32, 512}, {16, 128}, {8, 32},
                                                    {4, 32},    {2, 32},   {1, 32}};
    struct Case {
        const char* name;
        int format;
    } cases[] = {{"a chain of the image's own levels", Image2D::PVRTC_RGB_4BPP},
                 {"engine storage from the base level", Image2D::PVRTC_RGB_4BPP | Image2D::FLAG_BASE_LEVEL_ONLY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midp::ReferenceCountedPointer<Image2D> image(new Image2D(c.format, 64, 64));
        m_GL.ClearCalls();
        Bind(image.get());
        std::vector<std::string> uploads, updates;
        for (size_t level = 0; level < chain.size(); ++level) {
            const auto [side, size] = chain[level];
            uploads.push_back(CompressedUpload(int(level), side, side, size));
            // An update replaces each level in full from offset 0, 0, because compressed levels
            // are not cut down to the changed rows.
            updates.push_back(GLCallText("glCompressedTexSubImage2D", GL_TEXTURE_2D, int(level), 0, 0, side, side,
                                         GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, size, kAnyGLPointer));
        }
        EXPECT_EQ(Uploads(), uploads);
        // One alignment call for the whole chain, not one per level.
        EXPECT_EQ(m_GL.GetCalls("glPixelStorei"),
                  std::vector<std::string>{GLCallText("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)});

        // Invalidating makes the next bind reuse the name, so the same chain is expected as
        // updates.
        image->Invalidate({0, 0, 64, 64});
        m_GL.ClearCalls();
        Bind(image.get());
        EXPECT_EQ(Uploads(), updates);
    }
}

TEST_F(TexturesRecorderTest, EngineStorageNeverSendsMoreThanTheBaseLevelHolds)
{
    // A 4 x 4 ATC block is 8 bytes: the smaller levels may not read the 32
    // bytes the chain's rule asks for.
    midp::ReferenceCountedPointer<Image2D> image(
        new Image2D(Image2D::ATC_RGB | Image2D::FLAG_BASE_LEVEL_ONLY, 4, 4));
    // The case works only while the base is smaller than the 32-byte floor, so that is asserted
    // first.
    ASSERT_EQ(image->GetMipMapDataSize(0), 8);
    Bind(image.get());
    std::vector<std::string> expected;
    // Three levels with sides 4, 2 and 1. The levels after the first compute 32 bytes and are cut
    // to 8, so all three calls carry the same size.
    for (int level = 0; level < 3; ++level)
        expected.push_back(GLCallText("glCompressedTexImage2D", GL_TEXTURE_2D, level, GL_ATC_RGB_AMD, 4 >> level,
                                      4 >> level, 0, 8, kAnyGLPointer));
    EXPECT_EQ(Uploads(), expected);
}

// Covers both guards against a pixel size mismatch: the length check for a first upload and the
// bytes-per-pixel check for an update.
TEST_F(TexturesRecorderTest, LevelDataShorterThanTheUploadIsNotRead)
{
    // Luminance is outside the table and uploads as RGB: three bytes a
    // pixel where the image keeps one.
    midp::ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::LUMINANCE, 4, 4));
    // Shows that the image does have pixels, so the null pointer expected below is the renderer's
    // decision. The level holds 16 bytes, while a 4 x 4 RGB upload reads at least 48.
    ASSERT_NE(image->GetMipMapData(0), nullptr);
    Bind(image.get());
    EXPECT_EQ(Uploads(), std::vector<std::string>{GLCallText("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB,
                                                             GL_UNSIGNED_BYTE, nullptr)});
    image->Invalidate({0, 0, 4, 4});
    m_GL.ClearCalls();
    Bind(image.get());
    // On the second bind UpdateImageRows compares 1 byte per pixel with 3 and returns, so no
    // upload is made at all.
    EXPECT_TRUE(Uploads().empty());
}

// Checks GenerateTexture for a colour format and two depth formats, then uses the three textures
// to check the renderer's list.
TEST_F(TexturesRecorderTest, GeneratedTexturesAreEmptyRenderTargets)
{
    // `filter` is the GL value sent and `sampling` the value kept on the texture object; both must
    // agree that depth is sampled nearest.
    struct Case {
        unsigned format;
        int32_t filter;
        int sampling;
        uint32_t internalFormat, type;
    } cases[] = {
        {Image2D::RGBA, GL_LINEAR, Texture2D::FILTER_LINEAR, GL_RGBA, GL_UNSIGNED_BYTE},
        {Image2D::DEPTH32, GL_NEAREST, Texture2D::FILTER_NEAREST, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {Image2D::DEPTH16, GL_NEAREST, Texture2D::FILTER_NEAREST, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    };
    // Keeps the textures alive past the loop, since an image that goes also leaves the list
    // checked below.
    std::vector<boost::intrusive_ptr<Texture2D>> textures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        m_GL.ClearCalls();
        boost::intrusive_ptr<Texture2D> texture = m_Renderer->GenerateTexture(c.format, 32, 16);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->GetLevelFilter(), Texture2D::FILTER_BASE_LEVEL);
        EXPECT_EQ(texture->GetImageFilter(), c.sampling);
        EXPECT_EQ(texture->GetWrappingS(), Texture2D::WRAP_CLAMP);
        EXPECT_EQ(texture->GetWrappingT(), Texture2D::WRAP_CLAMP);
        // An immutable image would be discarded after its first upload, so a render target has to
        // stay mutable.
        EXPECT_TRUE(texture->GetImage()->IsMutable());
        // The base-level flag lies above the low byte, so masking gives back the format that was
        // asked for.
        EXPECT_EQ(texture->GetImage()->GetFormat() & 0xFF, int(c.format));
        // Index 1 is the minification filter: a new texture sends the magnification filter first.
        EXPECT_EQ(m_GL.GetCalls("glTexParameteri")[1],
                  GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.filter));
        // The null pointer means storage without contents, and a single upload shows that no
        // further levels are made.
        EXPECT_EQ(Uploads(), std::vector<std::string>{GLCallText("glTexImage2D", GL_TEXTURE_2D, 0, c.internalFormat,
                                                                 32, 16, 0, c.internalFormat, c.type, nullptr)});
        textures.push_back(texture);
    }

    // The list runs in upload order; an image that goes gives its name back.
    EXPECT_EQ(m_Renderer->GetTextureCount(), 3u);
    // Walks the entries next to the vector, so both the order and the image of each entry are
    // checked.
    const Image2DPlatformData* data = m_Renderer->GetFirstTexture();
    for (const auto& texture : textures) {
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->m_Image, texture->GetImage());
        data = data->m_Next;
    }
    EXPECT_EQ(data, nullptr);
    const size_t garbage = qf::gles::ContextBinder::GetGarbageCount();
    // Removes the middle texture, whose last reference the vector holds, so its entry must be
    // unlinked from between two others.
    textures.erase(textures.begin() + 1);
    EXPECT_EQ(m_Renderer->GetTextureCount(), 2u);
    // The name is counted as garbage when its image goes, hence the count taken just before the
    // erase.
    EXPECT_EQ(qf::gles::ContextBinder::GetGarbageCount(), garbage + 1);
    // The first entry must now lead straight to what was the third, which sits at index 1 of the
    // vector after the erase.
    EXPECT_EQ(m_Renderer->GetFirstTexture()->m_Next->m_Image, textures[1]->GetImage());
    // Has no expectation of its own; it passes when the walk over the shortened list returns.
    m_Renderer->DumpTextureNames();
}

// A new image counts as changed, so the first call uploads; the calls after it must leave GL
// untouched.
TEST_F(TexturesRecorderTest, ValidateTextureUploadsOnlyChangedImages)
{
    midp::ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::RGB, 4, 4));
    boost::intrusive_ptr<Texture2D> texture(new Texture2D(image.get()));
    m_Renderer->ValidateTexture(texture, true);
    // Index 0 is the magnification filter, which shows the linear default of ValidateTexture.
    EXPECT_EQ(m_GL.GetCalls("glTexParameteri")[0],
              GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_FALSE(image->IsInvalid());

    m_GL.ClearCalls();
    m_Renderer->ValidateTexture(texture, false);
    // A texture without an image, and the null texture below, return before any bind, just like
    // the valid image above.
    m_Renderer->ValidateTexture(boost::intrusive_ptr<Texture2D>(new Texture2D()), false);
    m_Renderer->ValidateTexture(nullptr, false);
    EXPECT_TRUE(m_GL.GetCalls().empty());
}

// Records what the renderer hands over per unit.
class TexturesRecordingAPI : public ShaderRendererAPI {
public:
    TexturesRecordingAPI() : ShaderRendererAPI(nullptr) {}

    void SetTextureTransform(int unit, const Matrix4& transform) override
    {
        // The text names only the unit; the matrix is kept apart in m_Transform, where a test can
        // apply it to a point.
        m_Calls.push_back("transform " + std::to_string(unit));
        m_Transform = transform;
    }
    void SetTextureScaleBias(int unit, float scale, float biasS, float biasT) override
    {
        // std::to_string prints six decimals, which is why the expected text reads 2.000000.
        m_Calls.push_back("scale-bias " + std::to_string(unit) + " " + std::to_string(scale) + " " +
                          std::to_string(biasS) + " " + std::to_string(biasT));
    }
    void SetTextureUnitBlendMode(int unit, uint32_t mode) override
    {
        m_Calls.push_back("mode " + std::to_string(unit) + " " + std::to_string(mode));
    }
    void SetTextureUnit(int unit, Texture2D*) override { m_Calls.push_back("unit " + std::to_string(unit)); }
    void DisableTextureUnit(int unit) override { m_Calls.push_back("disable " + std::to_string(unit)); }
    // Stride and pointer are left out of the text, so the tests check only component count and
    // type.
    void SetTexCoordArray(int unit, int components, uint32_t type, int, const void*) override
    {
        m_Calls.push_back("coords " + std::to_string(unit) + " " + std::to_string(components) + " " +
                          std::to_string(type));
    }
    void DisableTexCoordArray(int unit) override { m_Calls.push_back("no coords " + std::to_string(unit)); }

    std::vector<std::string> m_Calls;
    // Holds the last matrix handed over, whichever unit it was for.
    Matrix4 m_Transform = Matrix4::identity();
};

// A complete small draw: one 4 x 4 texture on unit 0, with coordinates that carry a scale of 2 and
// a bias of 0.5 and 0.25.
struct TexturesDraw {
    TexturesDraw(int components)
        : m_Image(new Image2D(Image2D::RGBA, 4, 4)),
          m_Texture(new Texture2D(m_Image.get())),
          m_Appearance(new Appearance()),
          m_Vertices(new VertexBuffer())
    {
        const float bias[] = {0.5f, 0.25f, 0.0f};
        m_Vertices->SetTexCoords(0, new VertexArray(4, components, 4), 2.0f, bias);
        // Only unit 0 gets the texture; a test that needs another unit sets it itself.
        m_Appearance->SetTexture(0, m_Texture.get());
    }
    // Members are initialised in this order, so the image has to come before the texture built
    // from it.
    midp::ReferenceCountedPointer<Image2D> m_Image;
    midp::ReferenceCountedPointer<Texture2D> m_Texture;
    midp::ReferenceCountedPointer<Appearance> m_Appearance;
    midp::ReferenceCountedPointer<VertexBuffer> m_Vertices;
};

// Checks when the short scale-and-bias form replaces the full matrix: two components and nothing
// but an identity transform.
TEST_F(TexturesRecorderTest, IdentityTransformsOnTwoComponentsSendScaleAndBiasOnly)
{
    const std::string scaleBias = "scale-bias 0 2.000000 0.500000 0.250000";
    struct Case {
        const char* name;
        int components;
        float angle, offsetU;
        // `translated` gives the texture a transform of its own, which rules out the short form
        // even when angle and offset are zero.
        bool translated;
        bool expectScaleBias;
    } cases[] = {
        {"identity on two components", 2, 0.0f, 0.0f, false, true},
        {"three components", 3, 0.0f, 0.0f, false, false},
        {"a UV angle", 2, 0.5f, 0.0f, false, false},
        {"a UV offset", 2, 0.0f, 0.25f, false, false},
        {"the texture's own transform", 2, 0.0f, 0.0f, true, false},
        // Below 2^-63 counts as zero.
        {"a tiny angle", 2, 1e-20f, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturesDraw draw(c.components);
        draw.m_Appearance->SetUVAngle(c.angle);
        draw.m_Appearance->SetUVOffsets(c.offsetU, 0.0f);
        if (c.translated)
            draw.m_Texture->SetTranslation(1.0f, 0.0f, 0.0f);
        // A new recorder for each case keeps the indexes below fixed.
        TexturesRecordingAPI api;
        m_Renderer->ActivateTexture(api, draw.m_Texture.get(), 0, draw.m_Appearance.get(), draw.m_Vertices.get());
        // Coordinates, transform and blend mode. Calling ActivateTexture directly leaves out the
        // unit and binding calls of ActivateTextures.
        ASSERT_EQ(api.m_Calls.size(), 3u);
        EXPECT_EQ(api.m_Calls[0], "coords 0 " + std::to_string(c.components) + " " + std::to_string(GL_FLOAT));
        // Exactly one of the two forms is sent; the short one also has its values compared.
        EXPECT_EQ(api.m_Calls[1], c.expectScaleBias ? scaleBias : "transform 0");
        if (c.offsetU != 0.0f) {
            // offset x own x bias x scale, applied to (1, 1): 2 + 0.5 + 0.25.
            const Vectormath::Aos::Vector4 point = api.m_Transform * Vectormath::Aos::Vector4(1, 1, 0, 1);
            // The offset of 0.25 comes on top of 1 * 2 + 0.5, so it is not scaled itself.
            EXPECT_FLOAT_EQ(point.getX(), 2.75f);
            // The T coordinate has no offset, so it is just 1 * 2 + 0.25.
            EXPECT_FLOAT_EQ(point.getY(), 2.25f);
        }
    }
}

// Checks how blending turns into a unit mode, and that highlighting overrides it on unit 0 but not
// on unit 1.
TEST_F(TexturesRecorderTest, UnitBlendModesFollowTheTexturesBlending)
{
    struct Case {
        int blending;
        bool highlight;
        int unit;
        uint32_t mode;
    } cases[] = {
        {Texture2D::FUNC_ADD, false, 0, GL_ADD},
        {Texture2D::FUNC_BLEND, false, 0, GL_BLEND},
        {Texture2D::FUNC_DECAL, false, 1, GL_DECAL},
        {Texture2D::FUNC_MODULATE, false, 0, GL_MODULATE},
        {Texture2D::FUNC_REPLACE, false, 0, GL_REPLACE},
        {300, false, 0, GL_REPLACE},
        {Texture2D::FUNC_ADD, true, 0, RendererAPI::kHighlightMode},
        {Texture2D::FUNC_ADD, true, 1, GL_ADD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blending << " highlight " << c.highlight << " unit " << c.unit);
        TexturesDraw draw(2);
        draw.m_Texture->SetBlending(c.blending);
        // The mode is taken only if the appearance holds a texture in that unit, so the texture is
        // set there as well.
        draw.m_Appearance->SetTexture(c.unit, draw.m_Texture.get());
        if (c.highlight)
            draw.m_Appearance->EnableHighlight(0xFFFFFFFFu);
        TexturesRecordingAPI api;
        m_Renderer->ActivateTexture(api, draw.m_Texture.get(), c.unit, draw.m_Appearance.get(),
                                    draw.m_Vertices.get());
        // The blend mode is the last call ActivateTexture makes.
        EXPECT_EQ(api.m_Calls.back(), "mode " + std::to_string(c.unit) + " " + std::to_string(c.mode));
    }
    // A unit the appearance leaves empty modulates.
    TexturesDraw draw(2);
    TexturesRecordingAPI api;
    // The texture is passed in, but the appearance has none in unit 2, so its blending is not
    // consulted.
    m_Renderer->ActivateTexture(api, draw.m_Texture.get(), 2, draw.m_Appearance.get(), draw.m_Vertices.get());
    EXPECT_EQ(api.m_Calls.back(), "mode 2 " + std::to_string(GL_MODULATE));
}

// Follows unit 0 through repeated draws, looking at the pending bind rather than at recorded
// calls, because binds wait in the state cache.
TEST_F(TexturesRecorderTest, ASharedTextureIsBoundOnceUntilTheFrameStarts)
{
    TexturesDraw draw(2);
    TexturesRecordingAPI api;
    // Puts the marker into every unit and clears the enabled flags, as a known start for the first
    // draw.
    m_Renderer->InvalidateUnitTextures();
    m_Renderer->ActivateTextures(api, 3, draw.m_Appearance.get(), draw.m_Vertices.get());
    const GLuint name = draw.m_Image->FindPlatformData()->m_TextureName;
    ASSERT_NE(name, 0u);
    // Read from the pending state, where the renderer's bind is kept.
    EXPECT_EQ(qf::gles::GetPendingState().m_TextureUnits[0].m_Texture, name);

    // The second draw leaves the binding alone.
    qf::gles::BindTexture(GL_TEXTURE_2D, 0);
    // Unit 0 was left active by the first draw, so the zero bound just above lands there. It
    // remains only if this draw makes no bind of its own.
    m_Renderer->ActivateTextures(api, 3, draw.m_Appearance.get(), draw.m_Vertices.get());
    EXPECT_EQ(qf::gles::GetPendingState().m_TextureUnits[0].m_Texture, 0u);
    // A changed image, or a new frame, binds again.
    draw.m_Image->Invalidate({0, 0, 1, 1});
    // The texture is the same as before, so it is the invalid image alone that causes the bind.
    m_Renderer->ActivateTextures(api, 3, draw.m_Appearance.get(), draw.m_Vertices.get());
    EXPECT_EQ(qf::gles::GetPendingState().m_TextureUnits[0].m_Texture, name);
    qf::gles::BindTexture(GL_TEXTURE_2D, 0);
    // This time the image is valid and the marker in the unit causes the bind.
    m_Renderer->InvalidateUnitTextures();
    m_Renderer->ActivateTextures(api, 3, draw.m_Appearance.get(), draw.m_Vertices.get());
    EXPECT_EQ(qf::gles::GetPendingState().m_TextureUnits[0].m_Texture, name);

    // A draw without textures turns the unit and its coordinates off once.
    midp::ReferenceCountedPointer<Appearance> plain(new Appearance());
    // Drops the lines of the draws before, so only what the draws without textures send is
    // compared.
    api.m_Calls.clear();
    m_Renderer->ActivateTextures(api, 3, plain.get(), draw.m_Vertices.get());
    m_Renderer->ActivateTextures(api, 3, plain.get(), draw.m_Vertices.get());
    // Two draws, one pair of calls: the first clears both flags and the second finds nothing to
    // turn off. Units 1 and 2 were never enabled and stay silent.
    EXPECT_EQ(api.m_Calls, (std::vector<std::string>{"disable 0", "no coords 0"}));
}

// Checks that the colour image replaces the texture's own on unit 0 only, and that textures of
// equal size share it.
TEST_F(TexturesRecorderTest, TheMipColourModeBindsOneColourImagePerPowerOfTwoSize)
{
    // Both draws use 4 x 4 images, so they lead to the same key in the colour image map.
    TexturesDraw first(2), second(2);
    m_Renderer->SetMipMapColourActive(true);
    m_GL.ClearCalls();
    m_Renderer->BindTexture(first.m_Texture.get(), 0);
    // Finds the colour image already uploaded and valid, so it adds no upload to the three levels
    // of the first bind.
    m_Renderer->BindTexture(second.m_Texture.get(), 0);
    // One 4 x 4 image of three levels for both; the textures' own images
    // stay unuploaded.
    EXPECT_EQ(Uploads().size(), 3u);
    // BindTexture swaps the image before BindImage asks for platform data, so the texture's own
    // image has received none.
    EXPECT_EQ(first.m_Image->FindPlatformData(), nullptr);
    // Unit 1 binds its own image.
    m_GL.ClearCalls();
    m_Renderer->BindTexture(first.m_Texture.get(), 1);
    // The texture's own image has one level, in contrast to the three of the colour image.
    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_NE(first.m_Image->FindPlatformData(), nullptr);
}

} // namespace
} // namespace m3g
