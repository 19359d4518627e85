// The short-message composer on this system: with a window, a message box
// with the text and link (Send / Cancel); without one, the message is
// logged and answered as the command line says (--tweet-result, sent by
// default). --no-tweet-account leaves it without an account to send from.
#pragma once

#include "twitter/Twitter.h"

#include <atomic>

namespace qf {

class HostTweetComposer final : public twitter::IComposer {
public:
    // What a composer without a window answers.
    enum class HeadlessResult { Done, Cancel, Fail };
    // The answer that is neither sent nor cancelled: the module fails it.
    static constexpr int kFailedResult = -1;

    HostTweetComposer() = default;

    void SetHeadlessResult(HeadlessResult result) { m_HeadlessResult.store(result); }
    void SetHasAccount(bool hasAccount) { m_HasAccount.store(hasAccount); }

    bool CanSendTweet() const override { return m_HasAccount.load(); }
    void Show(const String& text, const CString& link, const std::shared_ptr<const PlatformImage>& image,
              std::function<void(int result)> done) override;

private:
    std::atomic<HeadlessResult> m_HeadlessResult { HeadlessResult::Done };
    std::atomic<bool> m_HasAccount { true };
};

} // namespace qf
