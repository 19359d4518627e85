// The platform-font table: its text form, and every name it lists (and any
// name it does not) giving a DejaVu Sans face from the published fonts.
#include "qf/scene2dnew/PlatformFontTable.h"

#include "platform/linux/freetype/FreeTypeFace.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/FontUIFont.h"

#include <gtest/gtest.h>

namespace {

void PlatformFontTestMount()
{
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_DIR, "/published");
}

} // namespace

TEST(PlatformFontTable, ParsesNamesAndFileLists)
{
    const qf::PlatformFontTable table = qf::PlatformFontTable::Parse("# comment\n"
                                                                     "  Sans Serif = a.ttf ,b.ttf\r\n"
                                                                     "\n"
                                                                     "no equals sign\n"
                                                                     " = nameless.ttf\n"
                                                                     "Mono=m.ttf\n"
                                                                     "Mono = n.ttf");
    ASSERT_EQ(table.GetEntries().size(), 3u);
    const std::vector<qf::CString>* sans = table.Find("Sans Serif");
    ASSERT_TRUE(sans);
    EXPECT_EQ(*sans, (std::vector<qf::CString>{"a.ttf", "b.ttf"}));
    // The later line of a name decides.
    ASSERT_TRUE(table.Find("Mono"));
    EXPECT_EQ(*table.Find("Mono"), std::vector<qf::CString>{"n.ttf"});
    EXPECT_FALSE(table.Find("Missing"));
}

TEST(PlatformFontTable, EveryNameAndAnUnknownNameGiveDejaVuSans)
{
    PlatformFontTestMount();
    const qf::PlatformFontTable& table = qf::PlatformFontTable::GetPublished();
    ASSERT_FALSE(table.GetEntries().empty());
    std::vector<std::pair<qf::CString, qf::CString>> cases;
    for (const auto& entry : table.GetEntries())
        cases.emplace_back(entry.first, entry.first);
    cases.emplace_back("No Such Font", "Helvetica");
    for (const auto& [asked, expected] : cases) {
        SCOPED_TRACE(asked.c_str());
        const std::shared_ptr<qf::IFont> font = qf::IFont::CreatePlatformFont(qf::StringFromCString(asked), 13.0f);
        const auto* platform = dynamic_cast<const qf::FontUIFont*>(font.get());
        ASSERT_TRUE(platform);
        EXPECT_EQ(platform->GetName(), expected);
        EXPECT_EQ(platform->GetSize(), 13.0f);
        ASSERT_TRUE(platform->GetFace());
        EXPECT_EQ(platform->GetFace()->GetFullName().substr(0, 11), "DejaVu Sans");
    }
}

TEST(FontUIFont, MeasuresWithItsFaceAtTheLineHeight)
{
    PlatformFontTestMount();
    const std::shared_ptr<qf::IFont> font = qf::IFont::CreateDefaultFont(20.0f);
    ASSERT_TRUE(font);
    const float ascent = font->GetAscent();
    const float lineHeight = font->GetLineHeight();
    EXPECT_GT(ascent, 10.0f);
    EXPECT_LT(font->GetDescent(), 0.0f);
    EXPECT_GT(lineHeight, ascent - font->GetDescent() - 0.01f);
    const float advance = font->MeasureStringAdvance(L"Hello");
    EXPECT_GT(advance, 0.0f);
    EXPECT_FLOAT_EQ(advance, font->MeasureStringAdvance(L"He") + font->MeasureStringAdvance(L"llo"));
    // Covers other scripts itself: no fallback is asked.
    EXPECT_GT(font->MeasureStringAdvance(L"\u0416\u03a9"), 0.0f);
    EXPECT_EQ(font->MeasureStringBoundingBox(L"Hello"),
              (qf::BaseRectangle<int>{-2, int(-ascent), int(advance + 4.0f), int(lineHeight)}));
    font->SetKerningMultiplier(2.0f);
    EXPECT_FLOAT_EQ(font->MeasureStringAdvance(L"Hello"), 2.0f * advance);
    EXPECT_EQ(font->MeasureStringBoundingBox(L"Hello").width, int(advance + 4.0f));
}
