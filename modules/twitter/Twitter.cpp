// The short-message module: the composer shown on the main thread, its answer
// completing the future on the game thread.
#include "twitter/Twitter.h"

#include "qf/GameThreadFutureQueue.h"
#include "qf/MainThreadFutureQueue.h"

#include <atomic>

namespace qf::twitter {

namespace {

std::atomic<IComposer*> s_Composer { nullptr };
std::atomic<bool> s_TwitterInitialized { false };
std::atomic<bool> s_Supported { false };
MainThreadFutureQueue* s_MainQueue = nullptr;
GameThreadFutureQueue* s_ResultQueue = nullptr;
// Main thread only: a composer is on screen.
bool s_ComposerOpen = false;

void ShowTweetDialogImpl(FutureBase* base)
{
    auto* future = static_cast<TweetDialogFuture*>(base);
    IComposer* composer = s_Composer.load();
    // A second composer over the first would leave one of them without a
    // way back to the game.
    if (!s_Supported || !composer || s_ComposerOpen || !composer->CanSendTweet()) {
        future->SetFutureFailed(s_ResultQueue);
        return;
    }
    s_ComposerOpen = true;
    Ref<TweetDialogFuture> held(future);
    composer->Show(future->m_Text, future->m_Link, future->m_Image, [held](int result) mutable {
        if (!held)
            return;
        s_ComposerOpen = false;
        if (result == kComposeDone)
            held->SetFutureFinished(s_ResultQueue);
        else if (result == kComposeCancelled)
            held->SetFutureCancelled(s_ResultQueue);
        else
            held->SetFutureFailed(s_ResultQueue);
        held = nullptr;
    });
}

} // namespace

void SetComposer(IComposer* composer)
{
    s_Composer = composer;
}

void Init()
{
    s_Supported = s_Composer.load() != nullptr;
    if (!s_MainQueue)
        s_MainQueue = new MainThreadFutureQueue;
    if (!s_ResultQueue)
        s_ResultQueue = new GameThreadFutureQueue;
    s_TwitterInitialized = true;
}

bool IsInitialized()
{
    return s_TwitterInitialized;
}

bool Supported()
{
    return s_Supported;
}

bool CanTweet()
{
    IComposer* composer = s_Composer.load();
    return s_Supported && composer && composer->CanSendTweet();
}

Ref<TweetDialogFuture> ShowTweetDialog(const String& text, const CString& link,
                                       std::shared_ptr<const PlatformImage> image)
{
    Ref<TweetDialogFuture> future(new TweetDialogFuture);
    future->m_Text = text;
    future->m_Link = link;
    future->m_Image = std::move(image);
    if (!s_MainQueue) {
        // Before Init nothing can show a composer.
        future->SetFutureFailed(s_ResultQueue);
        return future;
    }
    s_MainQueue->Add(&ShowTweetDialogImpl, future.get());
    return future;
}

FutureQueue* GetResultQueue()
{
    return s_ResultQueue;
}

namespace detail {

void ResetForTests()
{
    delete s_MainQueue;
    s_MainQueue = nullptr;
    delete s_ResultQueue;
    s_ResultQueue = nullptr;
    s_Supported = false;
    s_TwitterInitialized = false;
    s_ComposerOpen = false;
}

} // namespace detail

} // namespace qf::twitter
