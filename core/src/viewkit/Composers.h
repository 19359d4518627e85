// The system's mail and text-message composers, as the host installs them:
// a controller asks whether one can send, hands it a message and hears
// whether it was sent, cancelled or failed. Without an installed composer
// nothing can be sent.
#pragma once

#include "qf/String.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf::ui {

enum class ComposeResult { Sent, Cancelled, Failed };

// "sent", "cancelled" or "failed".
const char* ComposeResultName(ComposeResult result);

struct MailMessage {
    std::vector<CString> recipients;
    String subject;
    String body;
    bool isHTML = false;
};

struct TextMessage {
    std::vector<CString> recipients;
    String body;
};

class MailComposer {
public:
    virtual ~MailComposer() = default;
    virtual bool canSendMail() const = 0;
    // `done` hears the result once, on the main thread.
    virtual void compose(const MailMessage& message, std::function<void(ComposeResult)> done) = 0;

    // The host's composer; null takes it away.
    static void install(std::shared_ptr<MailComposer> composer);
    static std::shared_ptr<MailComposer> installed();
};

class MessageComposer {
public:
    virtual ~MessageComposer() = default;
    virtual bool canSendText() const = 0;
    virtual void compose(const TextMessage& message, std::function<void(ComposeResult)> done) = 0;

    static void install(std::shared_ptr<MessageComposer> composer);
    static std::shared_ptr<MessageComposer> installed();
};

} // namespace qf::ui
