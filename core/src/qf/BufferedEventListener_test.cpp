// The buffered event listener: events raised on other threads reach the
// target on the flushing thread, in arrival order, each exactly once.
#include "qf/BufferedEventListener.h"

#include "qf/ApplicationEvents.h"
#include "qf/PointerEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Remembers what it was given and on which thread; can answer "consumed" and
// can raise one more event through the buffer while it is being flushed.
class RecordingListener : public qf::IEventListener {
public:
    // Holds plain values taken from the event, because the queued copy is released once Flush
    // moves on to the next one.
    struct Delivery {
        int32_t type;
        int32_t pointer;
        float x;
        std::thread::id thread;
    };

    bool OnEvent(const qf::Event& event) override
    {
        // Events of other classes give null here and are recorded with pointer -1 and x 0.
        const auto* pointer = dynamic_cast<const qf::PointerEvent*>(&event);
        m_Deliveries.push_back({ event.m_Type, pointer ? pointer->m_Pointer : -1,
                                 pointer ? pointer->m_X : 0.0f, std::this_thread::get_id() });
        // Limited to presses: the move raised here comes back through this method in the same
        // flush, and answering it with another would keep the flush from ending.
        if (m_Reraise && event.m_Type == qf::EventPointerPress)
            m_Reraise->OnEvent(qf::PointerMoveEvent(0.0f, 0.0f, pointer->m_Pointer));
        return m_Consume;
    }

    std::vector<Delivery> m_Deliveries;
    bool m_Consume = false;
    qf::BufferedEventListener* m_Reraise = nullptr;
};

class BufferedEventListenerTest : public testing::Test {
protected:
    // Declared before the buffer, which keeps a reference to it, so it is constructed first and
    // destroyed last.
    RecordingListener m_Target;
    qf::BufferedEventListener m_Buffer{ m_Target };
};

TEST_F(BufferedEventListenerTest, EventsFromAnotherThreadArriveInOrderOnTheFlushingThread)
{
    std::thread producer([this] {
        EXPECT_FALSE(m_Buffer.OnEvent(qf::PointerPressEvent(1.0f, 1.0f, 7)));
        EXPECT_FALSE(m_Buffer.OnEvent(qf::PointerMoveEvent(2.0f, 2.0f, 7)));
        EXPECT_FALSE(m_Buffer.OnEvent(qf::PointerReleaseEvent(3.0f, 3.0f, 7)));
    });
    // After the join all three events are queued, so an empty target shows that they were held
    // back, not that they were still to come.
    producer.join();
    EXPECT_TRUE(m_Target.m_Deliveries.empty()) << "nothing is delivered before the flush";

    m_Buffer.Flush();
    ASSERT_EQ(m_Target.m_Deliveries.size(), 3u);
    const int32_t expected[] = { qf::EventPointerPress, qf::EventPointerMove, qf::EventPointerRelease };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_Target.m_Deliveries[i].type, expected[i]);
        EXPECT_EQ(m_Target.m_Deliveries[i].pointer, 7);
        // Compares with the test's own thread, which called Flush, not with the producer that
        // raised the events.
        EXPECT_EQ(m_Target.m_Deliveries[i].thread, std::this_thread::get_id());
    }
}

TEST_F(BufferedEventListenerTest, ConsumedEventsLeaveTheQueueAndAnEmptyFlushCallsNothing)
{
    m_Target.m_Consume = true;
    m_Buffer.Flush();
    EXPECT_TRUE(m_Target.m_Deliveries.empty());

    m_Buffer.OnEvent(qf::PointerPressEvent(0.0f, 0.0f, 1));
    m_Buffer.Flush();
    // Must find nothing: an event leaves the queue before it is delivered, whatever the target
    // answers.
    m_Buffer.Flush();
    EXPECT_EQ(m_Target.m_Deliveries.size(), 1u);
}

TEST_F(BufferedEventListenerTest, EventRaisedDuringTheFlushIsDeliveredInTheSameFlush)
{
    m_Target.m_Reraise = &m_Buffer;
    m_Buffer.OnEvent(qf::PointerPressEvent(0.0f, 0.0f, 1));
    m_Buffer.OnEvent(qf::PointerReleaseEvent(0.0f, 0.0f, 1));
    m_Buffer.Flush();
    ASSERT_EQ(m_Target.m_Deliveries.size(), 3u);
    EXPECT_EQ(m_Target.m_Deliveries[0].type, qf::EventPointerPress);
    EXPECT_EQ(m_Target.m_Deliveries[1].type, qf::EventPointerRelease);
    // The move comes last because the release was already queued when the press was delivered, and
    // new events join at the back.
    EXPECT_EQ(m_Target.m_Deliveries[2].type, qf::EventPointerMove);
}

TEST_F(BufferedEventListenerTest, EventThatCannotBeCopiedIsDropped)
{
    // OnEvent answers false for queued and dropped events alike, so the delivery count below is
    // what proves the drop. The cancel event shows that the buffer still works afterwards.
    EXPECT_FALSE(m_Buffer.OnEvent(qf::AppActivateEvent()));
    m_Buffer.OnEvent(qf::PointerCancelEvent(0.0f, 0.0f, 2));
    m_Buffer.Flush();
    ASSERT_EQ(m_Target.m_Deliveries.size(), 1u);
    EXPECT_EQ(m_Target.m_Deliveries[0].type, qf::EventPointerCancel);
}

TEST_F(BufferedEventListenerTest, ManyProducersWhileFlushingLoseNothingAndKeepEachThreadsOrder)
{
    constexpr int kProducers = 6;
    constexpr int kEach = 400;
    std::atomic<int> finished{ 0 };
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // `p` is captured by value because the loop changes it; `finished` is shared by reference
        // and outlives the threads, which are joined below.
        producers.emplace_back([this, p, &finished] {
            for (int i = 0; i < kEach; ++i)
                m_Buffer.OnEvent(qf::PointerMoveEvent(static_cast<float>(i), 0.0f, p));
            // Raised only after the thread's last event is queued, so a count of six means that
            // nothing more will arrive.
            ++finished;
        });
    }
    // The consumer flushes while the producers run, as the run-loop thread does.
    while (finished.load() < kProducers)
        m_Buffer.Flush();
    for (std::thread& producer : producers)
        producer.join();
    // Events may have been queued between the loop's last flush and the final increment; this
    // flush delivers them.
    m_Buffer.Flush();
    ASSERT_EQ(m_Target.m_Deliveries.size(), static_cast<size_t>(kProducers * kEach));
    std::vector<int> next(kProducers, 0);
    // The pointer id names the producer and x is its sequence number, from 0 to 399, which a float
    // holds exactly. Each producer's numbers must rise by one, while the interleaving between
    // producers is left open.
    for (const auto& delivery : m_Target.m_Deliveries) {
        ASSERT_GE(delivery.pointer, 0);
        ASSERT_EQ(delivery.x, static_cast<float>(next[delivery.pointer])) << "producer " << delivery.pointer;
        ++next[delivery.pointer];
    }
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(next[p], kEach);
}

TEST(BufferedEventListener, DestroyingDropsUndeliveredEvents)
{
    RecordingListener target;
    {
        qf::BufferedEventListener buffer(target);
        // Never flushed, so the event is still queued when the inner scope destroys the buffer.
        // The target lives outside that scope and can be examined afterwards.
        buffer.OnEvent(qf::PointerPressEvent(0.0f, 0.0f, 0));
    }
    EXPECT_TRUE(target.m_Deliveries.empty());
}

} // namespace
