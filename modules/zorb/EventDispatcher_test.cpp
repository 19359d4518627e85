// The dispatcher's matching and removal rules over small registries.
#include "zorb/EventDispatcher.h"

#include "qf/Future.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using qf::zorb::EventDispatcher;

// Counts its destruction, so a test sees when the last reference went.
class CountedFuture : public qf::Future<CountedFuture> {
public:
    // The counter is borrowed, so it has to outlive every reference to the future, including those
    // held by the dispatcher's records.
    explicit CountedFuture(int* destroyed) : m_Destroyed(destroyed) {}
    ~CountedFuture() override { ++*m_Destroyed; }

private:
    int* m_Destroyed;
};

// One row for Register: m_Error picks AddErrorEventHandler over AddEventHandler, and -1 in m_Event
// or m_Request is the dispatcher's wildcard.
struct Registration {
    int m_Event;
    int m_Request;
    bool m_Error;
    const char* m_Name;
};

// Registers the rows in order; each handler appends its name.
void Register(EventDispatcher& dispatcher, const std::vector<Registration>& rows, std::vector<std::string>& calls)
{
    for (const Registration& row : rows) {
        // The handler owns a copy of the name but only refers to calls, so that list must still
        // exist whenever an event is dispatched.
        EventDispatcher::Handler handler = [&calls, name = std::string(row.m_Name)](int, int, qf::FutureBase*,
                                                                                   void*) { calls.push_back(name); };
        if (row.m_Error)
            dispatcher.AddErrorEventHandler(row.m_Event, row.m_Request, handler, nullptr);
        else
            dispatcher.AddEventHandler(row.m_Event, row.m_Request, handler, nullptr);
    }
}

TEST(EventDispatcher, EventsReachTheMatchingHandlersAndEndTheirRequest)
{
    // A request's pair (completion for event 7, error for event 8) beside
    // another request's pair and a listener of every event 132.
    const std::vector<Registration> registry = {
        {7, 12, false, "done12"}, {8, 12, true, "error12"}, {7, 13, false, "done13"},
        {8, 13, true, "error13"}, {132, -1, false, "any132"},
    };
    struct Event {
        int m_Event;
        int m_Request;
    };
    struct Case {
        const char* m_What;
        std::vector<Event> m_Events;
        std::vector<std::string> m_Calls;
        size_t m_Left;
    };
    // Tracing the third row: event 37 for request 12 concerns the first two records. done12 hears
    // only event 7 and is removed uncalled; error12 hears general errors, so it runs and is
    // removed too. Event 7 then finds nothing for request 12, and 5 - 2 = 3 records are left.
    const Case cases[] = {
        {"completion, then a late error for the same request", {{7, 12}, {8, 12}}, {"done12"}, 3},
        {"progress keeps the request's records", {{15, 12}, {7, 12}}, {"done12"}, 3},
        {"a general error reaches only the error handler", {{37, 12}, {7, 12}}, {"error12"}, 3},
        {"a general error of another request", {{37, 14}}, {}, 5},
        {"a general error of no request", {{37, -1}}, {}, 5},
        {"an unmatched event of the request still ends it", {{99, 12}, {7, 12}}, {}, 3},
        {"every request's 132, and the listener stays", {{132, 12}, {132, 40}, {132, -1}},
         {"any132", "any132", "any132"}, 3},
        {"nothing matches", {{5, 77}}, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // A fresh dispatcher for each case, since events remove records and every m_Left is
        // counted from the full five.
        EventDispatcher dispatcher;
        std::vector<std::string> calls;
        Register(dispatcher, registry, calls);
        for (const Event& event : c.m_Events)
            dispatcher.OnEvent(event.m_Event, event.m_Request, nullptr);
        EXPECT_EQ(calls, c.m_Calls);
        EXPECT_EQ(dispatcher.GetHandlerCount(), c.m_Left);
    }
}

TEST(EventDispatcher, AnEmptyDispatcherAndEveryEventListenerBehave)
{
    EventDispatcher empty;
    empty.OnEvent(7, 12, nullptr);
    EXPECT_EQ(empty.GetHandlerCount(), 0u);

    EventDispatcher dispatcher;
    std::vector<std::string> calls;
    // Events 1 and 2 are not progress events, so either would end request 5. Event 3 is one, but
    // request 6 has no record of its own to keep or remove.
    Register(dispatcher, {{-1, -1, false, "all"}, {-1, 5, false, "all5"}}, calls);
    dispatcher.OnEvent(1, 5, nullptr);
    dispatcher.OnEvent(2, 5, nullptr);
    dispatcher.OnEvent(3, 6, nullptr);
    // The request-5 record went with the first event of its request.
    EXPECT_EQ(calls, (std::vector<std::string> {"all", "all5", "all", "all"}));
    EXPECT_EQ(dispatcher.GetHandlerCount(), 1u);
}

TEST(EventDispatcher, TheFutureGoesWhenItsRecordIsRemovedNotWhenItsHandlerReturns)
{
    // Declared before the dispatcher and so destroyed after it, which keeps the counter valid even
    // if records still held the future at the end.
    int destroyed = 0;
    EventDispatcher dispatcher;
    qf::FutureBase* seen = nullptr;
    {
        // This reference ends with the block, which leaves the three records as the future's only
        // holders.
        qf::Ref<CountedFuture> future(new CountedFuture(&destroyed));
        auto handler = [&seen](int, int, qf::FutureBase* f, void*) { seen = f; };
        dispatcher.AddEventHandler(15, 12, handler, future.get());
        dispatcher.AddEventHandler(7, 12, handler, future.get());
        dispatcher.AddErrorEventHandler(8, 12, handler, future.get());
    }
    EXPECT_EQ(destroyed, 0);
    // The handler has run and returned; its record stays, and so the future.
    dispatcher.OnEvent(15, 12, nullptr);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(destroyed, 0);
    // Event 7 runs only the second record's handler, yet it ends request 12 and so removes all
    // three records. What they held is released before OnEvent returns, so the count can be
    // checked at once; from here on seen points to a destroyed future and must not be
    // dereferenced.
    dispatcher.OnEvent(7, 12, nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST(EventDispatcher, HandlersMayRegisterAndDispatchDuringTheWalk)
{
    EventDispatcher dispatcher;
    std::vector<std::string> calls;
    dispatcher.AddEventHandler(
        7, 12,
        [&](int, int, qf::FutureBase*, void*) {
            calls.push_back("first");
            // Appended now: visited in this walk.
            dispatcher.AddEventHandler(7, -1, [&](int, int, qf::FutureBase*, void*) { calls.push_back("added"); },
                                       nullptr);
            // A nested event ends request 12 under the outer walk's feet.
            dispatcher.OnEvent(8, 12, nullptr);
        },
        nullptr);
    dispatcher.AddErrorEventHandler(8, 12, [&](int, int, qf::FutureBase*, void*) { calls.push_back("error"); },
                                    nullptr);
    // The outer walk calls index 0, which appends index 2 and dispatches event 8. The nested walk
    // marks indices 0 and 1 removed and calls the error handler on the way. Nothing is dropped
    // while the outer walk runs: it skips index 1 by its removed flag, then reaches index 2 in a
    // further block. Dropping two of the three records leaves one.
    dispatcher.OnEvent(7, 12, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string> {"first", "error", "added"}));
    EXPECT_EQ(dispatcher.GetHandlerCount(), 1u);
}

TEST(EventDispatcher, RegistriesOfManyRecordsKeepTheirOrderAcrossTheScan)
{
    // 150 records: listeners of every request for event 7, completions of
    // event 8 and error handlers of event 9 for requests of their own.
    EventDispatcher dispatcher;
    std::vector<std::string> calls;
    std::vector<std::string> listeners;
    for (int i = 0; i < 150; ++i) {
        const std::string name = std::to_string(i);
        EventDispatcher::Handler handler = [&calls, name](int, int, qf::FutureBase*, void*) {
            calls.push_back(name);
        };
        // When i % 3 is 1, records i and i + 1 share a request: 130 and 131 both carry request
        // 1130, the first for completion, the second for errors.
        if (i % 3 == 0) {
            dispatcher.AddEventHandler(7, -1, handler, nullptr);
            listeners.push_back(name);
        } else if (i % 3 == 1) {
            dispatcher.AddEventHandler(8, 1000 + i, handler, nullptr);
        } else {
            dispatcher.AddErrorEventHandler(9, 1000 + i - 1, handler, nullptr);
        }
    }
    struct Case {
        const char* m_What;
        int m_Event;
        int m_Request;
        std::vector<std::string> m_Calls;
        size_t m_Left;
    };
    // The cases share one dispatcher and depend on their order: m_Left starts at 150 and falls by
    // two for each request ended. The first walk takes blocks of 64, 64 and 22 keys, so record 130
    // lies in the last, partial block.
    const Case cases[] = {
        {"every listener, in order", 7, 5, listeners, 150},
        {"a completion far into the registry ends its request", 8, 1000 + 130, {"130"}, 148},
        {"a general error reaches the error handler of its request", 66, 1000 + 142, {"143"}, 146},
        {"an event nobody hears ends a request all the same", 12, 1000 + 4, {}, 144},
        {"an unknown request", 8, 3, {}, 144},
    };
    for (const Case& c : cases) {
        calls.clear();
        dispatcher.OnEvent(c.m_Event, c.m_Request, nullptr);
        EXPECT_EQ(calls, c.m_Calls) << c.m_What;
        EXPECT_EQ(dispatcher.GetHandlerCount(), c.m_Left) << c.m_What;
    }
}

TEST(EventDispatcher, RecordsAHandlerAppendsPastTheScannedOnesAreVisitedInTheSameWalk)
{
    // The last of 64 listeners registers 70 more: all of them hear the event
    // that is being dispatched, in order.
    EventDispatcher dispatcher;
    std::vector<int> calls;
    // These fill exactly one block of keys, so the appended records cannot be among the marks
    // already taken. The walk reads the count again and goes on with indices 64 to 127, then 128
    // to 133.
    for (int i = 0; i < 64; ++i)
        dispatcher.AddEventHandler(
            7, -1,
            [&dispatcher, &calls, i](int, int, qf::FutureBase*, void*) {
                calls.push_back(i);
                if (i != 63)
                    return;
                // The registry's arrays may reallocate while this handler runs; its closure stays
                // put because each record is allocated on its own.
                for (int j = 64; j < 134; ++j)
                    dispatcher.AddEventHandler(7, -1, [&calls, j](int, int, qf::FutureBase*, void*) { calls.push_back(j); },
                                               nullptr);
            },
            nullptr);
    dispatcher.OnEvent(7, -1, nullptr);
    std::vector<int> expected;
    for (int i = 0; i < 134; ++i)
        expected.push_back(i);
    EXPECT_EQ(calls, expected);
}

TEST(EventDispatcher, RegistrationFromSeveralThreadsWhileEventsAreDispatched)
{
    constexpr int kThreads = 3;
    constexpr int kRequests = 200;
    EventDispatcher dispatcher;
    // Written by handlers, which run on this thread only.
    std::vector<int> completions(kThreads * kRequests, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&dispatcher, &completions, t] {
            for (int i = 0; i < kRequests; ++i) {
                // The threads' ids do not overlap: 0 to 199, 200 to 399 and 400 to 599, so each
                // request has its own counter in completions.
                const int request = t * kRequests + i;
                dispatcher.AddEventHandler(
                    7, request, [&completions](int, int id, qf::FutureBase*, void*) { ++completions[size_t(id)]; },
                    nullptr);
            }
        });
    // Each request is answered until its handler has run: an answer that came
    // before its records reached nobody, as the dispatcher promises.
    int answered = 0;
    while (answered < kThreads * kRequests) {
        // Counted afresh on each pass, so the loop ends only after a pass that found all 600
        // requests completed.
        answered = 0;
        for (int request = 0; request < kThreads * kRequests; ++request) {
            // The handler runs on the calling thread before OnEvent returns, so its counter can be
            // read right afterwards without a lock.
            if (completions[size_t(request)] == 0)
                dispatcher.OnEvent(7, request, nullptr);
            answered += completions[size_t(request)] > 0 ? 1 : 0;
        }
    }
    // Joined after the loop, so that registration and dispatch can overlap; destroying a
    // std::thread that is still joinable would terminate the process.
    for (std::thread& thread : threads)
        thread.join();
    for (int count : completions)
        EXPECT_EQ(count, 1);
    // The event that ran a handler also removed its record, so no registration is left over.
    EXPECT_EQ(dispatcher.GetHandlerCount(), 0u);
}

} // namespace
