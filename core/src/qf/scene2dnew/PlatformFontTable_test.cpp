// The platform-font table: its text form, and every name it lists (and any
// name it does not) giving a DejaVu Sans face from the published fonts.
#include "qf/scene2dnew/PlatformFontTable.h"

#include "platform/linux/freetype/FreeTypeFace.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/FontTestSupport.h"
#include "qf/scene2dnew/FontUIFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// Mounts the published content at the prefix that the table's own paths start with. Each test that
// needs fonts calls it first, so any of them can run alone.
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
    // Seven lines leave three entries: the comment, the blank line, the line without an equals
    // sign and the nameless one are dropped. Both Mono lines are kept, since it is Find that
    // chooses between them.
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
    // Pairs hold the name asked for and the name the font must report. A listed name comes back
    // unchanged, while an unlisted one falls back to Helvetica.
    cases.emplace_back("No Such Font", "Helvetica");
    for (const auto& [asked, expected] : cases) {
        SCOPED_TRACE(asked.c_str());
        const std::shared_ptr<qf::IFont> font = qf::IFont::CreatePlatformFont(qf::StringFromCString(asked), 13.0f);
        // The cast gives access to the name and face, which the test reads from FontUIFont.
        const auto* platform = dynamic_cast<const qf::FontUIFont*>(font.get());
        ASSERT_TRUE(platform);
        EXPECT_EQ(platform->GetName(), expected);
        EXPECT_EQ(platform->GetSize(), 13.0f);
        ASSERT_TRUE(platform->GetFace());
        // Eleven characters are just the length of "DejaVu Sans", so a face whose full name goes
        // on with a style also passes.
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
    // The descent is negative, below the baseline, so subtracting it from the ascent in the next
    // check gives the full height of the glyphs.
    EXPECT_LT(font->GetDescent(), 0.0f);
    EXPECT_GT(lineHeight, ascent - font->GetDescent() - 0.01f);
    const float advance = font->MeasureStringAdvance(L"Hello");
    EXPECT_GT(advance, 0.0f);
    // The parts add up only if nothing is inserted or removed between "e" and "l", where the
    // string is split.
    EXPECT_FLOAT_EQ(advance, font->MeasureStringAdvance(L"He") + font->MeasureStringAdvance(L"llo"));
    // Covers other scripts itself: no fallback is asked.
    EXPECT_GT(font->MeasureStringAdvance(L"\u0416\u03a9"), 0.0f);
    // The box starts 2 to the left of the origin and is 4 wider than the advance, leaving 2 on
    // either side. Its top is the ascent above the baseline, and fractions are cut off.
    EXPECT_EQ(font->MeasureStringBoundingBox(L"Hello"),
              (qf::BaseRectangle<int>{-2, int(-ascent), int(advance + 4.0f), int(lineHeight)}));
    // The multiplier scales the whole advance, but the bounding box keeps the width it had with a
    // multiplier of 1.
    font->SetKerningMultiplier(2.0f);
    EXPECT_FLOAT_EQ(font->MeasureStringAdvance(L"Hello"), 2.0f * advance);
    EXPECT_EQ(font->MeasureStringBoundingBox(L"Hello").width, int(advance + 4.0f));
}

// The threads share one font, while each has its own context and its own slot in the results. Both
// vectors get their full size before the first thread starts, so no element moves while it is in
// use.
TEST(FontUIFont, SeveralThreadsMeasureAndDrawWithOneFace)
{
    // The host's text field draws with the same faces as the run loop.
    PlatformFontTestMount();
    const std::shared_ptr<qf::IFont> font = qf::IFont::CreateDefaultFont(16.0f);
    ASSERT_TRUE(font);
    const float expected = font->MeasureStringAdvance(L"Threads");
    constexpr int kThreadCount = 4;
    std::vector<std::unique_ptr<qf::FontTestContext>> contexts;
    for (int t = 0; t < kThreadCount; ++t)
        contexts.push_back(std::make_unique<qf::FontTestContext>(64, 24));
    std::vector<float> advances(kThreadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreadCount; ++t) {
        // The index is captured by value because the loop goes on changing its variable while the
        // threads run.
        threads.emplace_back([&, t] {
            qf::FontTestContext& context = *contexts[size_t(t)];
            for (int round = 0; round < 20; ++round) {
                advances[size_t(t)] = font->MeasureStringAdvance(L"Threads");
                // Clearing before each draw leaves the pixels of a single draw at the end, so the
                // contexts can be compared exactly.
                context.Clear();
                font->DrawString(context, L"Threads", 1.0f, 18.0f);
            }
        });
    }
    // The results may be read only after all the threads have been joined.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreadCount; ++t) {
        EXPECT_EQ(advances[size_t(t)], expected);
        EXPECT_EQ(contexts[size_t(t)]->m_Pixels, contexts[0]->m_Pixels);
    }
    // Contexts that all stayed empty would also compare equal, so one must be seen to hold some
    // drawing.
    EXPECT_FALSE(contexts[0]->IsBlank());
}
