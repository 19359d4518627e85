// The mail and text-message composers on this system: with a window, a
// message box with the message (Send / Cancel); without one, a line about
// the message (its counts, never its recipients) is logged, kept for tests,
// and answered as the command line says (--composer-result, sent by default).
#pragma once

#include "viewkit/Composers.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace qf {

class HostComposers {
public:
    // What a composer without a window answers.
    static void SetHeadlessResult(ui::ComposeResult result);
    static ui::ComposeResult GetHeadlessResult();
    // Installs both composers of the view kit.
    static void Install();
    // The log lines of the messages composed so far, oldest first.
    static std::vector<std::string> Composed();
    static void ClearComposed();

    // Shared by both: the box or the command line's answer, logged as
    // "<what> composer: ... <result>".
    static ui::ComposeResult Answer(const char* what, const String& shown, const std::string& line);

private:
    static std::atomic<ui::ComposeResult> s_Result;
    static std::mutex s_Lock;
    static std::vector<std::string> s_Composed;
};

class HostMailComposer final : public ui::MailComposer {
public:
    bool canSendMail() const override { return true; }
    void compose(const ui::MailMessage& message, std::function<void(ui::ComposeResult)> done) override;
};

class HostMessageComposer final : public ui::MessageComposer {
public:
    bool canSendText() const override { return true; }
    void compose(const ui::TextMessage& message, std::function<void(ui::ComposeResult)> done) override;
};

} // namespace qf
