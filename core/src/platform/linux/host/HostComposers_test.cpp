// The mail and text-message composers without a window: they answer as the
// command line says, on the main thread, and log no recipient.
#include "platform/linux/host/HostComposers.h"
#include "platform/linux/host/HostOptions.h"

#include "qf/MainThreadQueue.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using qf::ui::ComposeResult;

// Each case runs the option parser first, so the test covers the path from the argument to the
// callback. The callbacks must have run by the time compose returns, as the results are compared
// straight after it.
TEST(HostComposers, HeadlessTheyAnswerAsTheCommandLineSays)
{
    qf::PlatformSettings::Get().m_Headless = true;
    // The answers go through the main-thread queue, so the thread of the test has to be declared
    // the main one.
    qf::MainThreadQueue::Get().SetMainThread();
    struct Case {
        std::vector<const char*> arguments;
        ComposeResult result;
    };
    const Case cases[] = {
        {{}, ComposeResult::Sent},
        {{"--composer-result", "cancelled"}, ComposeResult::Cancelled},
        {{"--composer-result", "failed"}, ComposeResult::Failed},
    };
    qf::HostComposers::Install();
    const auto mail = qf::ui::MailComposer::installed();
    const auto text = qf::ui::MessageComposer::installed();
    ASSERT_TRUE(mail && text);
    EXPECT_TRUE(mail->canSendMail());
    EXPECT_TRUE(text->canSendText());
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("zebtown-engine")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        HostOptions options;
        qf::CString error;
        ASSERT_TRUE(HostOptions::Parse(int(argv.size()), argv.data(), options, error)) << error;
        qf::HostComposers::SetHeadlessResult(options.m_ComposerResult);
        // The record is shared by the whole process; without clearing it, the second case would
        // find four lines instead of two.
        qf::HostComposers::ClearComposed();
        // An empty optional shows that no answer came, which a plain result could not tell from a
        // real one.
        std::optional<ComposeResult> mailResult;
        std::optional<ComposeResult> textResult;
        mail->compose(qf::ui::MailMessage{{"ann@example.com"}, L"Join my town", L"<b>Come</b>", true},
                      [&mailResult](ComposeResult r) { mailResult = r; });
        text->compose(qf::ui::TextMessage{{"5551234"}, L"Come"}, [&textResult](ComposeResult r) { textResult = r; });
        EXPECT_EQ(mailResult, c.result);
        EXPECT_EQ(textResult, c.result);
        const auto composed = qf::HostComposers::Composed();
        ASSERT_EQ(composed.size(), 2u);
        const std::string answer = qf::ui::ComposeResultName(c.result);
        // The 11 characters count the markup too: 3 for the opening tag, 4 for the word and 4 for
        // the closing tag.
        EXPECT_EQ(composed[0], "Mail composer: 1 recipients, subject \"Join my town\", 11 characters of HTML " + answer);
        EXPECT_EQ(composed[1], "Message composer: 1 recipients, 4 characters " + answer);
    }
    std::vector<char*> bad{const_cast<char*>("zebtown-engine"), const_cast<char*>("--composer-result"),
                           const_cast<char*>("maybe")};
    HostOptions options;
    qf::CString error;
    EXPECT_FALSE(HostOptions::Parse(int(bad.size()), bad.data(), options, error));
    // The installed composers are global, so they are removed again for the tests that follow.
    qf::ui::MailComposer::install(nullptr);
    qf::ui::MessageComposer::install(nullptr);
}

} // namespace
