// The standard message boxes: each builds its box from its confirmation
// layout, fills title and body, and is recorded so that it can be answered.
#include "ui/dialogs/MessageBox.h"

#include "LayoutFactoryTestSupport.h"
#include "RecordingMessageBoxes.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/TextNode.h"
#include "ui/dialogs/MessageBoxDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qf::String;
using qf::app::LayoutFactoryTestApplication;
using qf::app::MessageBox;
using qf::app::MessageBoxDialog;
using qf::app::Symbol;
using qf::scene2d_new::Text;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::LayoutTestSave;
using qf::serialization::Object;

class MessageBoxTest : public testing::Test {
protected:
    // The two confirmation layouts, each with its title and body texts; a
    // root needs a widget class to be made a box.
    static void SetUpTestSuite()
    {
        LayoutTestLayouts db;
        for (const char* name : {MessageBox::kOkLayout, MessageBox::kYesNoLayout}) {
            Object layout = db.AddLayout(name);
            layout.Set("widget_class", "MessageBox");
            db.AddEntity(layout, "TITLE", db.MakeText("", "")).Set("visible", true);
            db.AddEntity(layout, "PROMPT", db.MakeText("", "")).Set("visible", true);
        }
        qf::app::RegisterTestLayouts(LayoutTestSave(db.GetDatabase(), "message_boxes.sb"));
    }


    static std::shared_ptr<Text> TextOf(MessageBoxDialog& dialog, const char* name)
    {
        return dialog.GetCastNodeNoCreate<Text>(name);
    }

    // Every widget class is a plain LayoutWidget here.
    LayoutFactoryTestApplication m_Application{std::initializer_list<qf::app::UILayoutFactory::TypeName>()};
    qf::app::RecordingMessageBoxes m_Boxes;
};

TEST_F(MessageBoxTest, EachBoxIsBuiltFromItsLayoutAndRecorded)
{
    const Symbol title("MESSAGEBOX_TEST_TITLE");
    const auto message = MessageBox::CreateMessage(title, Symbol("MESSAGEBOX_TEST_BODY"), Symbol("SOUND_OK"));
    const auto text = MessageBox::CreateMessage(title, String(L"Plain words"), Symbol());
    const auto yesNo = MessageBox::CreateYesNo(title, String(L"Sell it?"), nullptr, nullptr, Symbol("SOUND_YES"),
                                               Symbol("SOUND_NO"));
    const auto reminder = MessageBox::CreateGoToWorkReminder(nullptr, 3);

    const std::vector<MessageBox::Call>& calls = m_Boxes.GetCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].m_Kind, MessageBox::Kind::Message);
    EXPECT_EQ(calls[1].m_Kind, MessageBox::Kind::Message);
    EXPECT_EQ(calls[2].m_Kind, MessageBox::Kind::YesNo);
    EXPECT_EQ(calls[3].m_Kind, MessageBox::Kind::GoToWorkReminder);
    EXPECT_EQ(calls[0].m_Dialog, message);
    EXPECT_EQ(calls[2].m_Dialog, yesNo);
    EXPECT_TRUE(calls[0].m_Sound == Symbol("SOUND_OK"));
    EXPECT_TRUE(calls[2].m_NoSound == Symbol("SOUND_NO"));
    EXPECT_EQ(calls[3].m_Count, 3);
    for (const auto& dialog : {message, text, yesNo, reminder})
        ASSERT_TRUE(dialog);

    EXPECT_TRUE(message->GetTitleID() == title);
    EXPECT_TRUE(message->GetBodyID() == Symbol("MESSAGEBOX_TEST_BODY"));
    EXPECT_TRUE(TextOf(*message, "TITLE")->GetVisible());
    EXPECT_EQ(TextOf(*text, "PROMPT")->GetText(), String(L"Plain words"));
    EXPECT_EQ(TextOf(*yesNo, "PROMPT")->GetText(), String(L"Sell it?"));
    // A reminder without a title hides the title's text.
    EXPECT_FALSE(TextOf(*reminder, "TITLE")->GetVisible());
}

TEST_F(MessageBoxTest, AnswersRunTheHandlerOfThatAnswer)
{
    std::vector<std::string> ran;
    const auto handler = [&ran](const char* name) {
        return [&ran, name](const qf::app::UIButton*, uint32_t) { ran.push_back(name); };
    };
    MessageBox::CreateYesNo(Symbol(), String(L"?"), handler("yes"), handler("no"), Symbol(), Symbol());
    MessageBox::CreateConfirmation(Symbol(), String(L"?"), handler("confirmed"), Symbol(), Symbol());

    struct Case {
        size_t m_Call;
        bool m_Yes;
        bool m_Answered;
        std::vector<std::string> m_Ran;
    };
    const Case cases[] = {
        {0, true, true, {"yes"}},
        {0, false, true, {"no"}},
        {1, true, true, {"confirmed"}},
        // A confirmation has nothing to run for no.
        {1, false, true, {}},
        {2, true, false, {}},
    };
    for (const Case& c : cases) {
        ran.clear();
        EXPECT_EQ(m_Boxes.Answer(c.m_Call, c.m_Yes), c.m_Answered) << c.m_Call;
        EXPECT_EQ(ran, c.m_Ran) << c.m_Call << (c.m_Yes ? " yes" : " no");
    }
}

TEST_F(MessageBoxTest, HandlerThatChangesTheRecordRunsWhole)
{
    // An answer may ask for boxes and clear the record, which moves and
    // then destroys the recorded calls; the running handler must not be
    // one of them.
    int answered = 0;
    const std::string tail(100, 'x');
    MessageBox::CreateConfirmation(
        Symbol(), String(L"?"),
        [this, &answered, tail](const qf::app::UIButton*, uint32_t) {
            for (int i = 0; i < 40; ++i)
                MessageBox::CreateMessage(Symbol(), String(L"more"), Symbol());
            EXPECT_EQ(m_Boxes.GetCalls().size(), 41u);
            m_Boxes.ClearCalls();
            answered += tail.size() == 100 ? 1 : 0;
        },
        Symbol(), Symbol());
    EXPECT_TRUE(m_Boxes.Answer(0, true));
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(m_Boxes.GetCalls().empty());
}

TEST_F(MessageBoxTest, DialogCanBeKeptToTheGameLayer)
{
    const auto dialog = MessageBox::CreateMessage(Symbol(), Symbol(), Symbol());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->IsGameLayerOnly());
    dialog->SetToGameLayerOnly();
    EXPECT_TRUE(dialog->IsGameLayerOnly());
}

} // namespace
