/*
 * Names compose results and holds one mail and one message composer for the whole process, both
 * slots behind a single mutex.
 */
#include "viewkit/Composers.h"

#include <mutex>

namespace qf::ui {

namespace {

std::mutex s_Lock;
std::shared_ptr<MailComposer> s_Mail;
std::shared_ptr<MessageComposer> s_Message;

} // namespace

const char* ComposeResultName(ComposeResult result)
{
    switch (result) {
    case ComposeResult::Sent:
        return "sent";
    case ComposeResult::Cancelled:
        return "cancelled";
    case ComposeResult::Failed:
        // Leaves the switch for the return below, which also covers a value outside the
        // enumeration.
        break;
    }
    return "failed";
}

void MailComposer::install(std::shared_ptr<MailComposer> composer)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Mail = std::move(composer);
}

std::shared_ptr<MailComposer> MailComposer::installed()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    // Returned as a copy, so the caller's composer stays alive if another is installed meanwhile.
    return s_Mail;
}

void MessageComposer::install(std::shared_ptr<MessageComposer> composer)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Message = std::move(composer);
}

std::shared_ptr<MessageComposer> MessageComposer::installed()
{
    std::lock_guard<std::mutex> guard(s_Lock);
    return s_Message;
}

} // namespace qf::ui
