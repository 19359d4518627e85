// The stand-in ticker request: it answers from the source the test sets and
// its callback runs where the game-thread queue is flushed.
#include "zorb/Tickers.h"

#include "qf/FutureQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qf::zorb::Ticker;
using qf::zorb::TickerOutcome;

TEST(ZORBTickers, CompleteOnTheNamedQueueWithTheSourcesAnswer)
{
    qf::FutureQueue queue;
    qf::zorb::SetTickerFutureQueue(&queue);
    // Twelve tickers: a finished request carries its maximum, the first ten.
    std::vector<Ticker> source;
    for (int32_t i = 0; i < 12; ++i)
        source.push_back({i, L"title", L"https://example.invalid/" + std::to_wstring(i), L"message"});
    const std::vector<Ticker> firstTen(source.begin(), source.begin() + 10);
    struct Case {
        TickerOutcome outcome;
        int32_t state;
        std::vector<Ticker> tickers;
    };
    const Case cases[] = {
        {TickerOutcome::Finish, qf::FutureStateFinished, firstTen},
        {TickerOutcome::Fail, qf::FutureStateFailed, {}},
        {TickerOutcome::Cancel, qf::FutureStateCancelled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        qf::zorb::SetTickerAnswer(c.outcome, source);
        qf::Ref<qf::zorb::GetTickersFuture> future = qf::zorb::GetTickers(1);
        std::vector<int32_t> seen;
        future->SetCallback([&seen](qf::zorb::GetTickersFuture* done) { seen.push_back(done->GetState()); });
        EXPECT_EQ(future->m_TickerType, 1);
        EXPECT_EQ(future->m_Tickers, c.tickers);
        // The callback waits for the queue's flush, and runs there once.
        EXPECT_TRUE(seen.empty());
        queue.Flush();
        EXPECT_EQ(seen, std::vector<int32_t>{c.state});
    }

    // Finished without tickers.
    qf::zorb::SetTickerAnswer(TickerOutcome::Finish, {});
    qf::Ref<qf::zorb::GetTickersFuture> empty = qf::zorb::GetTickers(1);
    EXPECT_EQ(empty->GetState(), qf::FutureStateFinished);
    EXPECT_TRUE(empty->m_Tickers.empty());
    qf::zorb::SetTickerFutureQueue(nullptr);
    queue.Flush();
}

TEST(ZORBTickers, ARequestBeforeTheSourceHasItsAnswerWaitsForIt)
{
    qf::FutureQueue queue;
    qf::zorb::ClearTickerAnswer();
    // Asked before the game names its queue and before the answer is in.
    qf::Ref<qf::zorb::GetTickersFuture> early = qf::zorb::GetTickers(1);
    std::vector<int32_t> seen;
    early->SetCallback([&seen](qf::zorb::GetTickersFuture* done) { seen.push_back(done->GetState()); });
    qf::zorb::SetTickerFutureQueue(&queue);
    queue.Flush();
    EXPECT_EQ(early->GetState(), qf::FutureStatePending);
    EXPECT_TRUE(seen.empty());

    const std::vector<Ticker> lines{{7, L"title", L"https://example.invalid/", L"message"}};
    qf::zorb::SetTickerAnswer(TickerOutcome::Finish, lines);
    queue.Flush();
    EXPECT_EQ(seen, std::vector<int32_t>{qf::FutureStateFinished});
    EXPECT_EQ(early->m_Tickers, lines);

    // A failed source ends the waiting requests failed.
    qf::zorb::ClearTickerAnswer();
    qf::Ref<qf::zorb::GetTickersFuture> failed = qf::zorb::GetTickers(1);
    qf::zorb::SetTickerAnswer(TickerOutcome::Fail, {});
    EXPECT_EQ(failed->GetState(), qf::FutureStateFailed);
    qf::zorb::SetTickerFutureQueue(nullptr);
    queue.Flush();
}

} // namespace
