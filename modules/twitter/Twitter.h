// The short-message module: shows the system's message composer over the
// game with a prepared text, link and picture, and reports whether the user
// sent the message, closed the composer, or could not send at all. The game
// thread calls it; the composer runs on the main thread.
#pragma once

#include "qf/Future.h"
#include "qf/FutureQueue.h"
#include "qf/String.h"

#include <functional>
#include <memory>

namespace qf {
class PlatformImage;
}

namespace qf::twitter {

class TweetDialogFuture : public Future<TweetDialogFuture> {
public:
    // Empty text or link: none. The picture is held as long as the future.
    String m_Text;
    CString m_Link;
    std::shared_ptr<const PlatformImage> m_Image;
};

// The composer's results.
enum ComposeResult : int {
    kComposeCancelled = 0,
    kComposeDone = 1,
};

// The system's composer, as the host or a test installs it. Show and the
// answer come on the main thread; CanSendTweet may be asked from any thread.
class IComposer {
public:
    virtual ~IComposer() = default;
    // Whether a message can be sent now (an account is set up).
    virtual bool CanSendTweet() const = 0;
    // Shows the composer with what is not empty (and the picture when there
    // is one) and calls `done` once with the result when it closes.
    virtual void Show(const String& text, const CString& link, const std::shared_ptr<const PlatformImage>& image,
                      std::function<void(int result)> done) = 0;
};

// Installs the composer Init will use (null: this system has none). It must
// outlive the module's use of it.
void SetComposer(IComposer* composer);

void Init();
// Whether Init has run.
bool IsInitialized();
// Whether this system has a composer, and whether a message can be sent now.
bool Supported();
bool CanTweet();
// Shows the composer; the future finishes when the user sent the message, is
// cancelled when the user closed the composer, and fails when no message can
// be sent, the result is unexpected, or a composer is already on screen.
Ref<TweetDialogFuture> ShowTweetDialog(const String& text, const CString& link,
                                       std::shared_ptr<const PlatformImage> image);

// The queue every tweet future completes on (the game thread's).
FutureQueue* GetResultQueue();

namespace detail {
// Drops the queues and the composer's state so that a test starts as a new
// process would.
void ResetForTests();
} // namespace detail

} // namespace qf::twitter
