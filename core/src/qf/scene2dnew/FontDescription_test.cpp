// Font descriptions: what a description object of the font database gives,
// and which font LoadFont makes for a face.
#include "qf/scene2dnew/FontDescription.h"

#include "qf/scene2dnew/FontCGFont.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/LayoutSerializationContext.h"
#include "qf/scene2dnew/LayoutTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using qf::Color;
using qf::scene2d_new::layouts::FontDescription;
using qf::scene2d_new::layouts::FontSerializationContext;
using qf::scene2d_new::layouts::LayoutTestDatabase;
using qf::serialization::FieldType;
using qf::serialization::Object;

// An empty optional leaves its key out of the description altogether, which is how the tests reach
// the defaults of a missing colour.
struct FontTestFields {
    std::optional<Color> m_Fill;
    std::optional<Color> m_Stroke;
    bool m_Shadow = false;
};

// A description object with the given colours and shadow, read back.
std::unique_ptr<FontDescription> FontTestRead(const FontTestFields& fields)
{
    auto database = std::make_shared<LayoutTestDatabase>();
    Object description = database->GetDatabase().CreateObject();
    description.Set("face", "Face");
    description.Set("size", 14.0f);
    // The value is stored by its name in the database's own enumeration; the constructor has to
    // map it to the number FontDescription uses.
    database->SetEnum(description, "case_transform", database->m_CaseTransform, "UPPERCASE");
    if (fields.m_Fill)
        description.Set("fill_color", database->MakeColor(fields.m_Fill->m_R, fields.m_Fill->m_G,
                                                          fields.m_Fill->m_B, fields.m_Fill->m_A));
    if (fields.m_Stroke)
        description.Set("stroke_color", database->MakeColor(fields.m_Stroke->m_R, fields.m_Stroke->m_G,
                                                            fields.m_Stroke->m_B, fields.m_Stroke->m_A));
    if (fields.m_Shadow) {
        Object shadow = database->GetDatabase().CreateObject();
        shadow.Set("color", database->MakeColor(1, 2, 3, 4));
        // Typed as 16-bit integers to match the reader, which asks for a short.
        shadow.Set("offset_x", -3, FieldType(qf::serialization::TYPE_INT16, 0));
        shadow.Set("offset_y", 5, FieldType(qf::serialization::TYPE_INT16, 0));
        shadow.Set("blur", 1.5f);
        description.Set("shadow", shadow);
    }
    // The context shares the database; the handle is only used while it lives.
    std::shared_ptr<qf::serialization::Database> shared(database, &database->GetDatabase());
    // The handle above is an aliasing shared_ptr: it points at the inner Database but shares
    // ownership of the whole LayoutTestDatabase.
    const FontSerializationContext context(shared);
    // The description keeps the values it read in its constructor, so it can outlive the database
    // and the context, which both end with this function.
    return std::make_unique<FontDescription>(context, description);
}

bool FontTestSameColor(Color a, Color b)
{
    return a.m_R == b.m_R && a.m_G == b.m_G && a.m_B == b.m_B && a.m_A == b.m_A;
}

// Covers the four combinations of given and missing colours. A colour that is missing must stay at
// the white default, also when the other one is read.
TEST(FontDescription, OutlineModeFollowsTheColoursGiven)
{
    const Color red(255, 0, 0, 255);
    // The alpha of 128 differs from the default 255, so a stroke colour that lost its alpha would
    // fail the comparison.
    const Color blue(0, 0, 255, 128);
    const Color white(255, 255, 255, 255);
    struct Case {
        std::optional<Color> m_Fill;
        std::optional<Color> m_Stroke;
        int m_Mode;
        Color m_ExpectedFill;
        Color m_ExpectedStroke;
    };
    const Case cases[] = {
        {red, std::nullopt, FontDescription::OutlineFill, red, white},
        {red, blue, FontDescription::OutlineFillAndStroke, red, blue},
        {std::nullopt, blue, FontDescription::OutlineStroke, white, blue},
        // Neither colour: filled with the default colour.
        {std::nullopt, std::nullopt, FontDescription::OutlineFill, white, white},
    };
    for (const Case& c : cases) {
        const auto description = FontTestRead({c.m_Fill, c.m_Stroke, false});
        // The mode also labels the colour checks below, but OutlineFill occurs in two cases: a
        // failure marked 0 is either the first or the last.
        EXPECT_EQ(description->m_OutlineMode, c.m_Mode);
        EXPECT_TRUE(FontTestSameColor(description->m_FillColor, c.m_ExpectedFill)) << c.m_Mode;
        EXPECT_TRUE(FontTestSameColor(description->m_StrokeColor, c.m_ExpectedStroke)) << c.m_Mode;
    }
}

TEST(FontDescription, ReadsShadowAndPlainKeys)
{
    const auto shadowed = FontTestRead({std::nullopt, std::nullopt, true});
    EXPECT_TRUE(shadowed->m_Shadow);
    // The negative offset shows that the sign survives the 16-bit read.
    EXPECT_FLOAT_EQ(shadowed->m_ShadowOffsetX, -3.0f);
    EXPECT_FLOAT_EQ(shadowed->m_ShadowOffsetY, 5.0f);
    EXPECT_FLOAT_EQ(shadowed->m_ShadowBlur, 1.5f);
    EXPECT_TRUE(FontTestSameColor(shadowed->m_ShadowColor, Color(1, 2, 3, 4)));
    // The stored enumeration lists its names in another order.
    EXPECT_EQ(shadowed->m_CaseTransform, 1);
    EXPECT_EQ(shadowed->m_Face, "Face");
    EXPECT_FLOAT_EQ(shadowed->m_Size, 14.0f);
    // FontTestRead never writes a fallback or a kerning multiplier, so this and the next two
    // checks see the values for missing keys.
    EXPECT_TRUE(shadowed->m_Fallback.empty());
    EXPECT_FLOAT_EQ(shadowed->m_KerningMultiplierDevice, 1.0f);
    EXPECT_FLOAT_EQ(shadowed->m_KerningMultiplierSimulator, 1.0f);

    // Without a shadow object the flag and the offsets keep their member defaults.
    const auto plain = FontTestRead({});
    EXPECT_FALSE(plain->m_Shadow);
    EXPECT_FLOAT_EQ(plain->m_ShadowOffsetX, 0.0f);
}

// The test font under several names in a folder of its own, beside a file
// that holds no font.
std::string FontTestFolder()
{
    // Built once per process, on the first call, so that tests sharing the folder do not write the
    // files or mount it again. The VFS must exist by then, because GetVFS is dereferenced
    // unchecked.
    static const std::string s_Folder = [] {
        const std::string folder = zt::MakeTempDir("fontfaces");
        const std::string font = zt::ReadFile(std::string(ZT_TEST_FONT_DIR) + "/ZtTest.ttf");
        zt::WriteFile(folder + "/Both.ttf", font);
        // Unreadable on purpose: if LoadFont preferred the ".otf" file, the "Both" case would end
        // without a font.
        zt::WriteFile(folder + "/Both.otf", "not a font");
        zt::WriteFile(folder + "/OnlyOtf.otf", font);
        // Has no ".otf" beside it, so the file is found but gives no font.
        zt::WriteFile(folder + "/Broken.ttf", "not a font");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), folder.c_str(), "/fontfaces");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_DIR, "/published");
        return folder;
    }();
    return s_Folder;
}

TEST(FontDescription, LoadFontTriesTtfThenOtfElseThePlatform)
{
    // Called for the files and mounts it sets up; the returned path is not needed, since LoadFont
    // gets the mounted name.
    FontTestFolder();
    // m_File tells which class of font to expect, a file font or a platform font. It is not looked
    // at when m_Loads is false.
    struct Case {
        const char* m_Face;
        bool m_File;
        bool m_Loads;
    };
    const Case cases[] = {
        {"Both", true, true},      // the ".ttf" wins; the broken ".otf" is never read
        {"OnlyOtf", true, true},
        {"Helvetica Neue", false, true},
        {"Broken", true, false},   // a file that holds no font gives none
    };
    for (const Case& c : cases) {
        FontDescription description;
        description.m_Face = c.m_Face;
        description.m_Size = 12.0f;
        // Differs from the default of 1, so the checks below can tell a multiplier that was
        // applied from one that was not.
        description.m_KerningMultiplierDevice = 0.5f;
        description.LoadFont("/fontfaces");
        // An assertion, not an expectation: the checks below use the font and must not run when it
        // is unexpectedly null.
        ASSERT_EQ(description.m_Font != nullptr, c.m_Loads) << c.m_Face;
        if (!c.m_Loads)
            continue;
        if (c.m_File) {
            // Both kinds of font come back as IFont, so the cast is what shows whether the file or
            // the platform was used.
            const auto* file = dynamic_cast<const qf::FontCGFont*>(description.m_Font.get());
            ASSERT_NE(file, nullptr) << c.m_Face;
            EXPECT_FLOAT_EQ(file->GetKerningMultiplier(), 0.5f) << c.m_Face;
            EXPECT_FLOAT_EQ(file->GetPointSize(), 12.0f);
        } else {
            // A platform font never takes the device multiplier.
            const auto* platform = dynamic_cast<const qf::FontUIFont*>(description.m_Font.get());
            ASSERT_NE(platform, nullptr) << c.m_Face;
            EXPECT_EQ(platform->GetName(), c.m_Face);
            EXPECT_FLOAT_EQ(platform->GetKerningMultiplier(), 1.0f);
        }
    }
}

TEST(FontDescription, DefaultFallbackIsThePlatformDefaultAtTheSameSize)
{
    FontTestFolder();
    FontDescription description;
    description.m_Face = "Both";
    // Not the 12 points of the test above. When both run in one process, "Both.ttf" is already in
    // the path cache at 12 points, and this load must still give a font of its own.
    description.m_Size = 18.0f;
    description.CreateDefaultFallback(); // without a font: nothing to attach to
    description.LoadFont("/fontfaces");
    // The same call now has a font and attaches the fallback to it, at the description's size.
    description.CreateDefaultFallback();
    // The raw pointer outlives the temporary shared_ptr from GetFallback because the font itself
    // still holds its fallback.
    const auto* fallback = dynamic_cast<const qf::FontUIFont*>(description.m_Font->GetFallback().get());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetName(), FontDescription::kDefaultFallbackName);
    EXPECT_FLOAT_EQ(fallback->GetSize(), 18.0f);
}

} // namespace
