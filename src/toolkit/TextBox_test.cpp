// The text box: adopting its first text node, texts and numbers, and the
// button that hides the text.
#include "toolkit/TextBox.h"

#include "toolkit/UIButton.h"
#include "qf/scene2dnew/TextNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

using scene2d_new::Text;
using scene2d_new::layouts::LayoutEntity;

// The layout entity is null, so the box starts with no children and each test appends what it
// needs.
std::shared_ptr<TextBox> MakeTextBox()
{
    return std::make_shared<TextBox>(std::shared_ptr<LayoutEntity>());
}

TEST(TextBox, AdoptsOnlyItsFirstTextNode)
{
    auto box = MakeTextBox();
    // A nested box is a widget and not a text node, so the cast in AppendChild fails and nothing
    // is adopted.
    box->AppendChild(std::make_shared<TextBox>(std::shared_ptr<LayoutEntity>()));
    EXPECT_FALSE(box->GetTextNode());
    auto first = std::make_shared<Text>(std::shared_ptr<LayoutEntity>());
    auto second = std::make_shared<Text>(std::shared_ptr<LayoutEntity>());
    box->AppendChild(first);
    box->AppendChild(second);
    EXPECT_EQ(box->GetTextNode(), first);
    box->SetText(String(L"hello"));
    EXPECT_EQ(first->GetText(), String(L"hello"));
    EXPECT_EQ(second->GetText(), String());
}

TEST(TextBox, ItsButtonEmptiesAndHidesTheTextAndSetTextShowsItAgain)
{
    auto box = MakeTextBox();
    auto text = std::make_shared<Text>(std::shared_ptr<LayoutEntity>());
    box->AppendChild(text);
    auto button = std::make_shared<UIButton>(std::shared_ptr<LayoutEntity>());
    box->AppendChild(button);
    box->SetText(String(L"name"));
    // The click is raised directly on the button, so the test needs no layer stack or pointer
    // events, only the handler that AppendChild installed.
    button->OnClick();
    EXPECT_EQ(text->GetText(), String());
    EXPECT_FALSE(text->GetVisible());
    EXPECT_TRUE(box->GetVisible()) << "the box itself stays";
    // HideText leaves the box visible, so the box is hidden by hand here; otherwise the last check
    // would pass even if SetText showed the text node alone.
    box->SetVisible(false);
    box->SetText(String(L"again"));
    EXPECT_EQ(text->GetText(), String(L"again"));
    EXPECT_TRUE(text->GetVisible());
    EXPECT_TRUE(box->GetVisible());
}

TEST(TextBox, SetNumberReplacesEveryFirstPlaceholder)
{
    struct Case {
        int m_Value;
        const wchar_t* m_Format;
        const wchar_t* m_Shown;
    };
    // The cases cover a repeated placeholder, a format without one, another index left as it is
    // beside a negative value, and zero, which must still be written as a digit.
    const Case cases[] = {
        {42, L"{0} of {0}", L"42 of 42"},
        {42, L"no placeholder", L"no placeholder"},
        {-7, L"{1} {0}", L"{1} -7"},
        {0, L"{0}", L"0"},
    };
    for (const Case& c : cases) {
        auto box = MakeTextBox();
        auto text = std::make_shared<Text>(std::shared_ptr<LayoutEntity>());
        box->AppendChild(text);
        box->SetNumber(c.m_Value, String(c.m_Format));
        EXPECT_EQ(text->GetText(), String(c.m_Shown)) << c.m_Value;
    }
}

TEST(TextBox, WithoutATextNodeNothingHappens)
{
    auto box = MakeTextBox();
    // The box is hidden first because SetText would show it. That it is still hidden at the end
    // proves that the return for a missing text node comes before the box is touched.
    box->SetVisible(false);
    box->SetText(String(L"lost"));
    box->SetNumber(3, String(L"{0}"));
    box->HideText();
    EXPECT_FALSE(box->GetVisible());
}

} // namespace
} // namespace qf::app
