// The message boxes over the published confirmation layouts: each box is
// made with its title and body texts and the buttons the content gives it.
#include "ui/dialogs/MessageBox.h"

#include "LayoutFactoryTestSupport.h"
#include "MessageBoxTestSupport.h"
#include "toolkit/UIButton.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/TextNode.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qf::String;
using qf::app::MessageBox;
using qf::app::MessageBoxDialog;
using qf::app::Symbol;
using qf::app::UIButton;
using qf::scene2d_new::Text;

TEST(MessageBox, PublishedConfirmationLayoutsMakeWholeBoxes)
{
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/content_boxes");
    qf::app::MessageBoxTestApplication application { qf::app::MessageBoxTestApplication::WholeTable {} };
    qf::app::RegisterTestLayouts("/content_boxes/layouts/layouts.sb");

    struct Case {
        std::shared_ptr<MessageBoxDialog> m_Dialog;
        std::vector<const char*> m_Buttons;
    };
    const Case cases[] = {
        {MessageBox::CreateMessage(Symbol(), String(L"Body text"), Symbol()), {"BTN_DISMISS"}},
        {MessageBox::CreateYesNo(Symbol(), String(L"Body text"), nullptr, nullptr, Symbol(), Symbol()),
         {"BTN_YES", "BTN_NO"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.m_Dialog);
        EXPECT_TRUE(c.m_Dialog->GetCastNodeNoCreate<Text>("TITLE"));
        const auto prompt = c.m_Dialog->GetCastNodeNoCreate<Text>("PROMPT");
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->GetText(), String(L"Body text"));
        for (const char* button : c.m_Buttons)
            EXPECT_TRUE(c.m_Dialog->GetCastNodeNoCreate<UIButton>(button)) << button;
    }
    EXPECT_EQ(application.Boxes().size(), 2u);
}

} // namespace
