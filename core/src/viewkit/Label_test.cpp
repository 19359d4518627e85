// The label: its size for a width from the text layout's breaks and the
// line cap, its text node following the view, and the text it draws held
// to its lines.
#include "viewkit/Label.h"

#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/TextTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qf::ui::Label;
using qf::ui::MakeRect;
using qf::ui::Size;

// The cap and the width work apart: the breaks come from the width alone, then the line count is
// cut to the cap.
TEST(ViewKitLabel, MeasuresItsTextByLinesAndLineHeight)
{
    // Every character 20 points wide, lines 20 points high.
    auto font = std::make_shared<qf::text_test::MetricFont>();
    struct Case {
        const wchar_t* m_Text;
        float m_Width;
        int m_Lines;
        Size m_Expected;
    };
    // At 90 wide, "ab cd" would take 5 * 20 = 100, so each word gets its own line: 40 wide and 3 *
    // 20 = 60 high, or 40 high with a cap of 2. A width of 0 sets no limit, so all eight
    // characters stay on one line of 160.
    const Case cases[] = {
        {L"abc", 0, 1, {60, 20}},
        {L"ab cd ef", 90, 0, {40, 60}},
        {L"ab cd ef", 90, 2, {40, 40}},
        {L"ab cd ef", 0, 0, {160, 20}},
        {L"", 90, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Width << " " << c.m_Lines);
        Label label;
        label.setFont(font);
        label.setNumberOfLines(c.m_Lines);
        label.setText(c.m_Text);
        // The height of 1000 plays no part; only the width is read from the size passed in.
        EXPECT_EQ(label.sizeThatFits(Size{c.m_Width, 1000}), c.m_Expected);
    }
    Label fontless;
    fontless.setText(L"abc");
    EXPECT_EQ(fontless.sizeThatFits(Size{}), Size{});
}

// The node is placed in window coordinates, so the superview's origin is added to the label's own:
// 10 + 5 = 15 and 20 + 5 = 25. Five characters of 20 then put the right edge at 115, and one line
// of 20 the bottom at 45.
TEST(ViewKitLabel, ItsTextNodeCoversTheViewAndKeepsTheText)
{
    auto font = std::make_shared<qf::text_test::MetricFont>();
    auto outer = std::make_shared<qf::ui::View>(MakeRect(10, 20, 300, 300));
    auto label = std::make_shared<Label>(MakeRect(5, 5, 100, 30));
    outer->addSubview(label);
    label->setText(L"Hello");
    label->setFont(font);
    label->sizeToFit();
    // Fetched after setFont, which replaces the node; one taken earlier would no longer be the
    // label's.
    const auto& node = label->textNode();
    EXPECT_EQ(node->GetText(), L"Hello");
    EXPECT_EQ(node->GetFont(), font);
    EXPECT_FLOAT_EQ(node->GetLeft(), 15.0f);
    EXPECT_FLOAT_EQ(node->GetTop(), 25.0f);
    EXPECT_FLOAT_EQ(node->GetRight(), 115.0f);
    EXPECT_FLOAT_EQ(node->GetBottom(), 45.0f);
    EXPECT_TRUE(node->GetVisible());
}

TEST(ViewKitLabel, ALabelHeldToSomeLinesDrawsTheTextCutToThemAtItsWidth)
{
    // Every character 20 points wide: a label 100 wide holds five.
    auto font = std::make_shared<qf::text_test::MetricFont>();
    struct Case {
        const wchar_t* m_Text;
        float m_Width;
        int m_Lines;
        const wchar_t* m_Drawn;
    };
    // At 100 wide, "ab" and the three dots fill the line exactly. With two lines, "ab cd" takes
    // the first and "ef..." the second. A line break in the text counts too: "ab\ncd" needs two
    // lines however wide the label is, so a cap of 1 cuts it before the break.
    const Case cases[] = {
        {L"ab cd ef", 100, 1, L"ab..."},
        {L"ab cd ef", 200, 1, L"ab cd ef"},
        {L"ab cd ef gh ij", 100, 2, L"ab cd ef..."},
        {L"ab cd ef gh ij", 100, 0, L"ab cd ef gh ij"},
        {L"ab\ncd", 200, 1, L"ab..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Width << " " << c.m_Lines);
        Label label(MakeRect(0, 0, c.m_Width, 20));
        label.setFont(font);
        label.setNumberOfLines(c.m_Lines);
        label.setText(c.m_Text);
        EXPECT_EQ(label.textNode()->GetText(), c.m_Drawn);
        EXPECT_EQ(label.text(), c.m_Text);
    }
    // The cut follows the label's width and line count as they change.
    Label label(MakeRect(0, 0, 100, 20));
    label.setFont(font);
    // No line count is set here, so the default cap of one line does the cutting.
    label.setText(L"ab cd ef");
    EXPECT_EQ(label.textNode()->GetText(), L"ab...");
    label.setFrame(MakeRect(0, 0, 200, 20));
    EXPECT_EQ(label.textNode()->GetText(), L"ab cd ef");
    label.setFrame(MakeRect(0, 0, 100, 20));
    label.setNumberOfLines(0);
    EXPECT_EQ(label.textNode()->GetText(), L"ab cd ef");
}

} // namespace
