// The pack tool against the engine's own texture packs: a written pack read
// back texel by texel through each box's texture rectangle, the trimming of
// empty borders, and the command refusing pictures it cannot pack, naming
// the file and writing nothing, and the same pictures giving the same bytes.
#include "TexturePackWriter.h"

#include "microedition/m3g/Image2D.h"
#include "qf/scene2dnew/TextureImage.h"
#include "qf/scene2dnew/TexturePack.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Sizes and m_Opaque are in pixels of the picture, not in points. m_Opaque must lie inside the
// picture, because ToolMakePicture indexes the pixels without a bounds check.
struct ToolPicture {
    std::string m_Name;
    int m_Width;
    int m_Height;
    int m_ContentScale;
    // The part that is not transparent.
    qf::BaseRectangle<int> m_Opaque;
};

// A picture whose pixels differ everywhere inside `opaque` (alpha varying,
// some of it half transparent) and are fully transparent outside.
ztexpack::RgbaPicture ToolMakePicture(const ToolPicture& source, int seed)
{
    ztexpack::RgbaPicture picture;
    picture.m_Width = source.m_Width;
    picture.m_Height = source.m_Height;
    // Starting from zeroes makes whatever lies outside `opaque` fully transparent, and the whole
    // picture when `opaque` has no size.
    picture.m_Pixels.assign(static_cast<size_t>(source.m_Width) * source.m_Height * 4, 0);
    const qf::BaseRectangle<int>& o = source.m_Opaque;
    for (int y = o.y; y < o.y + o.height; ++y) {
        for (int x = o.x; x < o.x + o.width; ++x) {
            uint8_t* pixel = &picture.m_Pixels[(static_cast<size_t>(y) * source.m_Width + x) * 4];
            // The casts wrap modulo 256. The seed shifts the colours, so two pictures with the
            // same layout still differ and a mix-up between them shows.
            pixel[0] = static_cast<uint8_t>(x * 7 + seed * 40);
            pixel[1] = static_cast<uint8_t>(y * 5 + seed);
            pixel[2] = static_cast<uint8_t>(x ^ y);
            // Alpha is 128 where x + y divides by 3, as at (3,3), and 255 - seed elsewhere, as at
            // (3,4), which gives 254 for seed 1. With the small seeds used here it is never 0
            // inside `opaque`, so the trimmed rectangle must equal `opaque` exactly.
            pixel[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 128 : 255 - seed);
        }
    }
    return picture;
}

// Writes straight, not premultiplied, 8-bit RGBA. The row stride of 0 tells libpng that the rows
// are tightly packed, which is how ToolMakePicture lays them out.
bool ToolWritePng(const std::string& path, const ztexpack::RgbaPicture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.m_Width);
    image.height = static_cast<png_uint_32>(picture.m_Height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.m_Pixels.data(), 0, nullptr) != 0;
}

using ToolResult = zt::CommandResult;

// The arguments are pasted into the command as they are, so callers quote what needs quoting. The
// refusal test looks in m_Output for messages the tool prints to stderr, so the capture has to
// include that stream.
ToolResult RunTexpack(const std::string& arguments)
{
    return zt::RunCommandCapturingOutput(ZTEXPACK_BINARY " " + arguments, "ztexpack");
}

// Tests existence by opening for reading, so a file that cannot be opened counts as absent.
bool FileExists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

// The texel of the page that the texture coordinates (u, v) fall in.
const uint8_t* TexelAt(const m3g::Image2D& page, float u, float v)
{
    // Rows are stored bottom first and v grows upwards, so v needs no flip. On a 64 x 64 page v =
    // 63.5/64 gives row 63, the top one, which starts at byte 63 * 64 * 4 = 16128. Both
    // coordinates must be at least 0 and below 1: nothing is clamped, and 1 would land one texel
    // past the page.
    const int x = static_cast<int>(std::floor(u * static_cast<float>(page.GetWidth())));
    const int rowFromBottom = static_cast<int>(std::floor(v * static_cast<float>(page.GetHeight())));
    const auto* level = reinterpret_cast<const uint8_t*>(page.GetMipMapData(0));
    return level + (static_cast<size_t>(rowFromBottom) * page.GetWidth() + x) * 4;
}

TEST(TexturePackTool, WrittenPackReadsBackWithEveryTexelOfEveryPicture)
{
    // Each picture stands for a different layout: no border, a border on four sides, odd sizes at
    // scale 2, a single texel, nearly a page's height, and a name that merely begins like the
    // pack's own "__blank". "retina" is 101 pixels wide on a 64 texel page, so it fits only
    // because its trimmed 50 x 43 part is what gets packed.
    const std::vector<ToolPicture> sources = {
        {"wide", 40, 12, 1, {0, 0, 40, 12}},
        {"framed", 30, 30, 1, {5, 7, 18, 11}},
        {"retina", 101, 51, 2, {2, 4, 50, 43}},
        {"dot", 9, 9, 1, {4, 4, 1, 1}},
        {"tall", 10, 50, 1, {1, 0, 8, 50}},
        {"__blankX", 6, 6, 1, {0, 0, 6, 6}},
    };
    const std::string dir = zt::MakeTempDir("texpack-roundtrip");
    ztexpack::PackOptions options;
    // Small on purpose: the check after the loop expects the pictures to spread over more than one
    // page.
    options.m_PageWidth = 64;
    options.m_PageHeight = 64;
    options.m_GlyphsWidth = 16;
    options.m_GlyphsHeight = 8;
    ztexpack::TexturePackWriter writer(options);
    std::vector<ztexpack::RgbaPicture> pictures;
    for (size_t i = 0; i < sources.size(); ++i) {
        pictures.push_back(ToolMakePicture(sources[i], static_cast<int>(i)));
        const std::string path = dir + "/" + sources[i].m_Name + ".png";
        ASSERT_TRUE(ToolWritePng(path, pictures.back()));
        ASSERT_TRUE(writer.AddPng(sources[i].m_Name, path, sources[i].m_ContentScale)) << writer.GetError();
    }
    const std::vector<uint8_t> file = writer.Write();
    ASSERT_FALSE(file.empty()) << writer.GetError();
    const std::string packPath = dir + "/pack.m3g";
    ASSERT_TRUE(zt::WriteFile(packPath, std::string(file.begin(), file.end())));

    auto pack = qf::TexturePack::Load(qf::CString(("@" + packPath).c_str()));
    ASSERT_TRUE(pack->IsValid());
    EXPECT_TRUE(pack->IsAlphaPremultiplied());

    // One entry per picture, in source order. If every entry equalled the first, a single page
    // would have held them all and the test would not have covered several pages.
    std::vector<const m3g::Texture2D*> pages;
    for (size_t i = 0; i < sources.size(); ++i) {
        const ToolPicture& source = sources[i];
        SCOPED_TRACE(source.m_Name);
        auto image = pack->GetImage(source.m_Name.c_str());
        ASSERT_NE(image, nullptr);
        const float scale = static_cast<float>(source.m_ContentScale);
        // Sizes come back in whole points, rounded down: "retina" at 101 x 51 pixels and scale 2
        // is 50 x 25.
        EXPECT_EQ(image->GetWidth(), source.m_Width / source.m_ContentScale);
        EXPECT_EQ(image->GetHeight(), source.m_Height / source.m_ContentScale);
        // The trimmed rectangle is in points too but keeps its fractions: {2, 4, 50, 43} at scale
        // 2 becomes {1, 2, 25, 21.5}. Dividing as integers here would lose the half.
        const qf::BaseRectangle<float> trimmed{source.m_Opaque.x / scale, source.m_Opaque.y / scale,
                                               source.m_Opaque.width / scale, source.m_Opaque.height / scale};
        EXPECT_EQ(image->GetTrimmedRect(), trimmed);
        ASSERT_NE(image->GetTexture(), nullptr);
        const m3g::Image2D* page = image->GetTexture()->GetImage();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetMipMapData(0), nullptr);
        pages.push_back(image->GetTexture());

        // Every pixel of the picture: inside the kept part it is found, as
        // premultiplied colour, where the texture rectangle maps it.
        const qf::BaseRectangle<int>& o = source.m_Opaque;
        // The left and top edges are the starting points below, and v grows upwards, so top minus
        // bottom is the positive height.
        const float uSpan = image->GetTextureRight() - image->GetTextureLeft();
        const float vSpan = image->GetTextureTop() - image->GetTextureBottom();
        for (int y = o.y; y < o.y + o.height; ++y) {
            for (int x = o.x; x < o.x + o.width; ++x) {
                // The added 0.5 aims at the middle of a texel, so rounding in the coordinates
                // cannot tip the lookup into a neighbour. For "dot", one texel wide, this is the
                // middle of the whole span.
                const float u = image->GetTextureLeft() + (static_cast<float>(x - o.x) + 0.5f) / o.width * uSpan;
                // y counts down from the picture's top while v counts up, hence the subtraction
                // from the top edge.
                const float v = image->GetTextureTop() - (static_cast<float>(y - o.y) + 0.5f) / o.height * vSpan;
                const uint8_t* texel = TexelAt(*page, u, v);
                const uint8_t* pixel = &pictures[i].m_Pixels[(static_cast<size_t>(y) * source.m_Width + x) * 4];
                // The comparison is exact, so the packer must round the same way: colour 200 at
                // alpha 128 is (25600 + 127) / 255 = 100 in integer division.
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(texel[c], (pixel[c] * pixel[3] + 127) / 255) << x << "," << y << " channel " << c;
                ASSERT_EQ(texel[3], pixel[3]) << x << "," << y;
            }
        }

        // Its page's blank: opaque white over its whole texture rectangle,
        // even at the rectangle's edges, where linear filtering reads.
        auto blank = image->GetBlankImage();
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->GetTexture(), image->GetTexture());
        // The corners are sampled a hair inside the rectangle. A texel is 1/64, about 0.0156,
        // wide, so 1e-4 stays in the outermost texel, whereas the right or top edge itself would
        // floor into the next one.
        const float us[] = {blank->GetTextureLeft() + 1e-4f, blank->GetTextureRight() - 1e-4f};
        const float vs[] = {blank->GetTextureTop() - 1e-4f, blank->GetTextureBottom() + 1e-4f};
        for (float u : us) {
            for (float v : vs) {
                const uint8_t* texel = TexelAt(*page, u, v);
                EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), std::vector<uint8_t>(4, 255));
            }
        }
    }
    // Pages of 64 x 64 cannot hold all of it: some pictures went further.
    EXPECT_NE(std::count(pages.begin(), pages.end(), pages.front()), static_cast<long>(pages.size()));

    // The glyph region: on the first page, empty, of the size asked for.
    auto glyphs = pack->GetImage(qf::TexturePack::kGlyphsImageName);
    ASSERT_NE(glyphs, nullptr);
    // The blank asked for by its plain name serves as the mark of the first page, so sharing its
    // image places the glyph region there.
    EXPECT_EQ(glyphs->GetTexture()->GetImage(), pack->GetImage(qf::TexturePack::kBlankImageName)->GetTexture()->GetImage());
    const qf::BaseRectangle<int> region = glyphs->GetDestRect();
    EXPECT_EQ(region.width, 16);
    EXPECT_EQ(region.height, 8);
    const m3g::Image2D* first = glyphs->GetTexture()->GetImage();
    for (int y = 0; y < region.height; ++y) {
        for (int x = 0; x < region.width; ++x) {
            // The region's rows count from the page's top, so v is taken from 1 downwards: page
            // row 0 gives 1 - 0.5/64, which TexelAt turns into the top row, 63.
            const uint8_t* texel = TexelAt(*first, (region.x + x + 0.5f) / first->GetWidth(),
                                           1.0f - (region.y + y + 0.5f) / first->GetHeight());
            ASSERT_EQ(std::vector<uint8_t>(texel, texel + 4), std::vector<uint8_t>(4, 0)) << x << "," << y;
        }
    }
}

TEST(TexturePackTool, TrimmingKeepsThePartThatIsNotFullyTransparent)
{
    struct Case {
        ToolPicture source;
        qf::BaseRectangle<int> trimmed;
    };
    // "inner" must end at column 6 and row 6, and "corner" keeps just the last pixel of a 10 x 8
    // picture, which catches a bound that is off by one. Seed 1 gives alphas of 128 and 254, so
    // partly transparent pixels have to count as content.
    const Case cases[] = {
        {{"whole", 5, 4, 1, {0, 0, 5, 4}}, {0, 0, 5, 4}},
        {{"inner", 10, 8, 1, {3, 2, 4, 5}}, {3, 2, 4, 5}},
        {{"corner", 10, 8, 1, {9, 7, 1, 1}}, {9, 7, 1, 1}},
        // Nothing to keep: one texel stands for the picture.
        {{"empty", 10, 8, 1, {0, 0, 0, 0}}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ztexpack::TrimEmptyBorders(ToolMakePicture(c.source, 1)), c.trimmed) << c.source.m_Name;
}

TEST(TexturePackTool, CommandRefusesWhatItCannotPackNamingTheFileAndWritesNothing)
{
    const std::string dir = zt::MakeTempDir("texpack-refusals");
    const std::string good = dir + "/good.png";
    const std::string huge = dir + "/huge.png";
    const std::string broken = dir + "/broken.png";
    const std::string twin = dir + "/twin.png";
    ASSERT_TRUE(ToolWritePng(good, ToolMakePicture({"good", 8, 8, 1, {0, 0, 8, 8}}, 0)));
    ASSERT_TRUE(ToolWritePng(twin, ToolMakePicture({"twin", 8, 8, 1, {0, 0, 8, 8}}, 1)));
    // Opaque over its full 70 pixels, so trimming cannot bring it under the 64 texel page width
    // used below. Its height of 20 would fit.
    ASSERT_TRUE(ToolWritePng(huge, ToolMakePicture({"huge", 70, 20, 1, {0, 0, 70, 20}}, 2)));
    // Begins like a PNG and then breaks off, so the failure comes from decoding and not from a
    // missing file.
    ASSERT_TRUE(zt::WriteFile(broken, "\x89PNG\r\n\x1a\n but nothing after it"));

    struct Case {
        const char* what;
        std::string arguments;
        std::string file;
        std::string reason;
    };
    // In the first four cases a good picture comes before the refused one, so the message has to
    // name the second file and a picture already accepted must not lead to output. The repeated
    // name must also mention the file that took it first.
    const Case cases[] = {
        {"unreadable", "a=" + good + " b=" + broken, broken, "cannot be read as a PNG"},
        {"missing", "a=" + good + " b=" + dir + "/absent.png", dir + "/absent.png", "No such file"},
        {"larger than a page", "a=" + good + " big=" + huge, huge, "larger than a page"},
        {"repeated name", "same=" + good + " same=" + twin, twin, "already taken by " + good},
        {"the pack's own name", "__blank=" + good, good, "the pack's own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir + "/out.m3g";
        const ToolResult result = RunTexpack("'" + out + "' --page 64 64 " + c.arguments);
        // Status 1 is a refusal. A 2 would mean that the arguments were not understood and the
        // picture was never tried.
        EXPECT_EQ(result.m_Status, 1);
        EXPECT_NE(result.m_Output.find(c.file + ":"), std::string::npos) << result.m_Output;
        EXPECT_NE(result.m_Output.find(c.reason), std::string::npos) << result.m_Output;
        // The cases share one output path, so a file left by one of them would fail the later ones
        // as well.
        EXPECT_FALSE(FileExists(out));
        EXPECT_FALSE(FileExists(out + ".tmp"));
    }

    // The same command with good pictures writes a pack the engine reads.
    const std::string out = dir + "/ok.m3g";
    const ToolResult result = RunTexpack("'" + out + "' --page 64 64 a=" + good + " b=" + twin + "@2");
    ASSERT_EQ(result.m_Status, 0) << result.m_Output;
    auto pack = qf::TexturePack::Load(qf::CString(("@" + out).c_str()));
    ASSERT_TRUE(pack->IsValid());
    ASSERT_NE(pack->GetImage("b"), nullptr);
    // The file is 8 pixels wide and was given with "@2", so it is 4 points wide.
    EXPECT_EQ(pack->GetImage("b")->GetWidth(), 4);
    // Without --glyphs the region's size stays 0 and the pack has no such image.
    EXPECT_EQ(pack->GetImage(qf::TexturePack::kGlyphsImageName), nullptr);
}

// Published packs are compared across clean builds, so the bytes depend on the
// pictures and the options alone: not on the run, the time, or where the
// files lie.
TEST(TexturePackTool, CommandWritesTheSameBytesForTheSamePicturesWhereverTheyLie)
{
    const std::string first = zt::MakeTempDir("texpack-stable-a");
    const std::string second = zt::MakeTempDir("texpack-stable-b");
    const ToolPicture sources[] = {
        {"band", 30, 6, 1, {0, 0, 30, 6}},
        {"framed", 20, 20, 1, {3, 4, 9, 11}},
        {"retina", 16, 16, 2, {2, 2, 12, 12}},
    };
    std::string firstArguments;
    std::string secondArguments;
    for (size_t i = 0; i < std::size(sources); ++i) {
        const ztexpack::RgbaPicture picture = ToolMakePicture(sources[i], static_cast<int>(i));
        // Scale 1 is left off the argument, so the run also goes through the parser's default
        // scale.
        const std::string suffix = sources[i].m_ContentScale == 2 ? "@2" : "";
        // The same picture goes into both folders, so the folder is the only difference between
        // the two sets of arguments.
        for (const std::string* dir : {&first, &second})
            ASSERT_TRUE(ToolWritePng(*dir + "/" + sources[i].m_Name + ".png", picture));
        firstArguments += " " + sources[i].m_Name + "=" + first + "/" + sources[i].m_Name + ".png" + suffix;
        secondArguments += " " + sources[i].m_Name + "=" + second + "/" + sources[i].m_Name + ".png" + suffix;
    }
    const std::string options = " --page 64 64 --glyphs 16 16";
    // The second output repeats the first command with another output path, and the third takes
    // its pictures from the other folder. A difference therefore points either at the run or at
    // the input paths.
    const std::string outputs[] = {first + "/one.m3g", first + "/two.m3g", second + "/three.m3g"};
    const std::string arguments[] = {firstArguments, firstArguments, secondArguments};
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const ToolResult result = RunTexpack("'" + outputs[i] + "'" + options + arguments[i]);
        ASSERT_EQ(result.m_Status, 0) << result.m_Output;
    }
    const std::string expected = zt::ReadFile(outputs[0]);
    // Without this check, three empty files would pass as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(zt::ReadFile(outputs[1]), expected) << "a second run";
    EXPECT_EQ(zt::ReadFile(outputs[2]), expected) << "the pictures in another folder";
}

} // namespace
