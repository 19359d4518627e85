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
#include <string>
#include <vector>

namespace {

using qf::String;
using qf::app::MessageBox;
using qf::app::MessageBoxDialog;
using qf::app::Symbol;
using qf::app::UIButton;
using qf::scene2d_new::Text;

// Makes six boxes through MessageBox's factory calls and looks their nodes up by name in the
// layouts. The published content is mounted first, then the layouts are registered from that
// mount, and only then are boxes made. Five go through a table that pairs each box with its
// expected buttons; the sixth is checked by itself, and the application's list of boxes is counted
// last.
TEST(MessageBox, PublishedConfirmationLayoutsMakeWholeBoxes)
{
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/content_boxes");
    qf::app::MessageBoxTestApplication application { qf::app::MessageBoxTestApplication::WholeTable {} };
    qf::app::RegisterTestLayouts("/content_boxes/layouts/layouts.sb");

    struct Case {
        std::shared_ptr<MessageBoxDialog> m_Dialog;
        std::vector<const char*> m_Buttons;
    };
    // The factories run as this array is initialised, so the layouts must be registered by now.
    // The array keeps all five boxes alive until the test ends.
    const Case cases[] = {
        {MessageBox::CreateMessage(Symbol(), String(L"Body text"), Symbol()), {"BTN_DISMISS"}},
        {MessageBox::CreateYesNo(Symbol(), String(L"Body text"), nullptr, nullptr, Symbol(), Symbol()),
         {"BTN_YES", "BTN_NO"}},
        {MessageBox::CreatePurchaseConfirmation(Symbol(), String(L"Body text"), nullptr, nullptr, 5, 0),
         {"BTN_BUY_ZEBCOINS", "BTN_BUY_LIFEPOINTS", "BTN_NO"}},
        {MessageBox::CreateOKBuy(Symbol(), String(L"Body text"), 3, nullptr, Symbol(), Symbol()),
         {"BTN_DISMISS", "BTN_BUY_LIFEPOINTS"}},
        {MessageBox::CreateCustomOpenBuyFailMTX(qf::CString("coins"), Symbol(), Symbol("STRING_MSG_BUY_THIS_FAIL"),
                                                nullptr, Symbol(), Symbol()),
         {"BTN_BUY", "BTN_CANCEL"}},
    };
    for (const Case& c : cases) {
        // Stops the test on a null box, which the lookups below would dereference.
        ASSERT_TRUE(c.m_Dialog);
        EXPECT_TRUE(c.m_Dialog->GetCastNodeNoCreate<Text>("TITLE"));
        const auto prompt = c.m_Dialog->GetCastNodeNoCreate<Text>("PROMPT");
        ASSERT_TRUE(prompt);
        // The box whose first button is BTN_BUY was given a string id, not the literal body. Whole
        // strings are compared, so BTN_BUY_ZEBCOINS still has its prompt checked.
        if (c.m_Buttons[0] != std::string("BTN_BUY")) {
            EXPECT_EQ(prompt->GetText(), String(L"Body text"));
        }
        for (const char* button : c.m_Buttons)
            EXPECT_TRUE(c.m_Dialog->GetCastNodeNoCreate<UIButton>(button)) << button;
    }
    // The party-boat box, made of its layout: its yes, its buy buttons and
    // its back.
    const auto partyBoat =
        MessageBox::CreateMessagePartyBoatUnlock(Symbol(), Symbol(), nullptr, nullptr, 10, 0);
    ASSERT_TRUE(partyBoat);
    for (const char* button : {"BTN_YES", "BTN_BUY_ZEBCOINS", "BTN_BUY_LIFEPOINTS", "BTN_BACK"})
        EXPECT_TRUE(partyBoat->GetCastNodeNoCreate<UIButton>(button)) << button;
    // Five from the table and the party boat's: 5 + 1 = 6.
    EXPECT_EQ(application.Boxes().size(), 6u);
}

} // namespace
