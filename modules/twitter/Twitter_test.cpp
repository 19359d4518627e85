// The short-message module over a scripted composer: each way a composer
// closes, a composer that cannot send, the picture's life, and requests
// from the game thread while another thread plays the main thread.
#include "twitter/Twitter.h"

#include "ScriptedComposer.h"

#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tw = qf::twitter;

namespace qf {
// The picture's own type stays opaque to the module; any object stands in.
class PlatformImage {
};
} // namespace qf

namespace {

// The test thread is the main and the game thread.
class TwitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::Platform::GetPlatform();
        qf::MainThreadQueue::Get().SetMainThread();
        tw::SetComposer(&m_Composer);
        tw::Init();
    }
    void TearDown() override
    {
        tw::detail::ResetForTests();
        tw::SetComposer(nullptr);
    }
    zt::ScriptedComposer m_Composer;
};

TEST_F(TwitterTest, TheComposersResultDecidesHowTheFutureEnds)
{
    struct Case {
        int result;
        qf::FutureState state;
    };
    const Case cases[] = {
        { tw::kComposeDone, qf::FutureStateFinished },
        { tw::kComposeCancelled, qf::FutureStateCancelled },
        { 2, qf::FutureStateFailed },
        { -1, qf::FutureStateFailed },
    };
    EXPECT_TRUE(tw::Supported());
    EXPECT_TRUE(tw::CanTweet());
    for (const Case& c : cases) {
        qf::Ref<tw::TweetDialogFuture> future = tw::ShowTweetDialog(L"Look at my town", "https://example.com/t", nullptr);
        int calls = 0;
        future->SetCallback([&calls](tw::TweetDialogFuture*) { ++calls; });
        EXPECT_EQ(future->GetState(), qf::FutureStatePending);
        m_Composer.Close(c.result);
        EXPECT_EQ(future->GetState(), c.state) << c.result;
        EXPECT_EQ(calls, 0) << "callbacks run on the game thread's flush";
        tw::GetResultQueue()->Flush();
        EXPECT_EQ(calls, 1);
    }
    const auto shown = m_Composer.GetShown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].m_Text, L"Look at my town");
    EXPECT_EQ(shown[0].m_Link, "https://example.com/t");
}

TEST_F(TwitterTest, AnEmptyComposerOpensAndSendingFinishes)
{
    qf::Ref<tw::TweetDialogFuture> future = tw::ShowTweetDialog(L"", "", nullptr);
    const auto shown = m_Composer.GetShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].m_Text.empty());
    EXPECT_TRUE(shown[0].m_Link.empty());
    EXPECT_EQ(shown[0].m_Image, nullptr);
    m_Composer.Close(tw::kComposeDone);
    EXPECT_EQ(future->GetState(), qf::FutureStateFinished);
}

TEST_F(TwitterTest, AComposerThatCannotSendWhenItWouldBeShownFailsUnshown)
{
    // Yes to the game thread's question, no by the time the composer opens.
    m_Composer.ScriptCanSend({ true, false });
    EXPECT_TRUE(tw::CanTweet());
    qf::Ref<tw::TweetDialogFuture> future = tw::ShowTweetDialog(L"text", "", nullptr);
    EXPECT_EQ(future->GetState(), qf::FutureStateFailed);
    EXPECT_TRUE(m_Composer.GetShown().empty());
    EXPECT_FALSE(tw::CanTweet());
}

TEST_F(TwitterTest, ASecondRequestWhileAComposerIsOpenFailsAndTheFirstGoesOn)
{
    qf::Ref<tw::TweetDialogFuture> first = tw::ShowTweetDialog(L"one", "", nullptr);
    qf::Ref<tw::TweetDialogFuture> second = tw::ShowTweetDialog(L"two", "", nullptr);
    EXPECT_EQ(second->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(m_Composer.GetShown().size(), 1u);
    m_Composer.Close(tw::kComposeDone);
    EXPECT_EQ(first->GetState(), qf::FutureStateFinished);
    // Closed, the composer opens again.
    qf::Ref<tw::TweetDialogFuture> third = tw::ShowTweetDialog(L"three", "", nullptr);
    EXPECT_EQ(third->GetState(), qf::FutureStatePending);
    m_Composer.Close(tw::kComposeCancelled);
}

TEST_F(TwitterTest, ThePictureIsHeldUntilTheFutureGoes)
{
    auto picture = std::make_shared<const qf::PlatformImage>();
    std::weak_ptr<const qf::PlatformImage> watch = picture;
    qf::Ref<tw::TweetDialogFuture> future = tw::ShowTweetDialog(L"", "", std::move(picture));
    EXPECT_EQ(m_Composer.GetShown().at(0).m_Image, watch.lock());
    m_Composer.ClearShown();
    m_Composer.Close(tw::kComposeDone);
    EXPECT_FALSE(watch.expired()) << "the future still holds it";
    future = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST(TwitterWithoutComposer, NothingIsSupportedAndEveryRequestFails)
{
    qf::Platform::GetPlatform();
    qf::MainThreadQueue::Get().SetMainThread();
    tw::SetComposer(nullptr);
    tw::Init();
    EXPECT_TRUE(tw::IsInitialized());
    EXPECT_FALSE(tw::Supported());
    EXPECT_FALSE(tw::CanTweet());
    EXPECT_EQ(tw::ShowTweetDialog(L"text", "", nullptr)->GetState(), qf::FutureStateFailed);
    tw::detail::ResetForTests();
}

// Another thread plays the main thread: the composer opens there, and the
// game thread's future ends with the user's answer.
TEST_F(TwitterTest, TheComposerRunsOnTheMainThreadAndTheAnswerReachesTheGameThread)
{
    std::atomic<bool> ready { false };
    std::atomic<bool> stop { false };
    std::thread main([this, &ready, &stop] {
        qf::MainThreadQueue::Get().SetMainThread();
        ready = true;
        while (!stop) {
            qf::MainThreadQueue::Get().Pump();
            m_Composer.Close(tw::kComposeDone);
        }
    });
    while (!ready)
        std::this_thread::yield();
    for (int i = 0; i < 20; ++i) {
        qf::Ref<tw::TweetDialogFuture> future = tw::ShowTweetDialog(L"t", "", nullptr);
        std::atomic<int> calls { 0 };
        future->SetCallback([&calls](tw::TweetDialogFuture*) { ++calls; });
        EXPECT_EQ(future->Wait(), qf::FutureStateFinished);
        // Waiters wake before the callback is queued: flush until it came.
        while (calls == 0) {
            tw::GetResultQueue()->Flush();
            std::this_thread::yield();
        }
        tw::GetResultQueue()->Flush();
        EXPECT_EQ(calls, 1);
    }
    stop = true;
    main.join();
    qf::MainThreadQueue::Get().SetMainThread();
}

} // namespace
