// Tests of the host's pointer queue: order, the full-buffer rules that keep
// presses, releases and cancels, and the flip that defers events queued
// while the scene drains.
#include "app/PointerQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::app::PointerQueue;
using qf::app::QueuedPointerEvent;

constexpr int32_t kPress = PointerQueue::kPress;
constexpr int32_t kMove = PointerQueue::kMove;
constexpr int32_t kRelease = PointerQueue::kRelease;
constexpr int32_t kCancel = PointerQueue::kCancel;

// "type:id@x" per event, the shape the cases compare.
std::string PointerQueueDescribe(const std::vector<QueuedPointerEvent>& events)
{
    // The y coordinate is left out because every event in these tests has y 0. The space after
    // each event lets a case compare the end of the text as whole events.
    std::string text;
    for (const QueuedPointerEvent& event : events)
        text += std::to_string(event.m_Type) + ":" + std::to_string(event.m_Id) + "@" + std::to_string(event.m_X) + " ";
    return text;
}

// Copies the events out, since Drain empties its buffer once the handler has seen them all. Each
// call also flips the write buffer, so a second call reads what was queued since the first.
std::vector<QueuedPointerEvent> PointerQueueDrain(PointerQueue& queue)
{
    std::vector<QueuedPointerEvent> events;
    queue.Drain([&](const QueuedPointerEvent& event) { events.push_back(event); });
    return events;
}

// A press of pointer 1 and 49 of its moves (x 1..49): a full buffer.
void PointerQueueFill(PointerQueue& queue)
{
    // The last move is added at a size of 49, still under the limit of 50, so none of these moves
    // merge.
    queue.Add(kPress, 0, 0, 1);
    for (int x = 1; x < int(PointerQueue::kBufferEvents); ++x)
        queue.Add(kMove, x, 0, 1);
}

TEST(PointerQueue, FullBufferKeepsEveryEventThatEndsOrStartsAGesture)
{
    struct Case {
        const char* m_Name;
        std::vector<QueuedPointerEvent> m_After; // added once the buffer is full
        size_t m_Count;
        std::string m_Tail; // the last events drained
    };
    // Each count is 50 plus the events that did not merge. For pointer 2's press and two moves,
    // the press makes 51, the first move finds that press as its pointer's latest event and makes
    // 52, and the second overwrites x 6 with 7.
    const Case cases[] = {
        { "moves merge into the pointer's last move", { { kMove, 50, 0, 1 }, { kMove, 60, 0, 1 } }, 50, "1:1@60 " },
        { "a release after merged moves arrives",
          { { kMove, 60, 0, 1 }, { kRelease, 61, 0, 1 } }, 51, "1:1@60 2:1@61 " },
        { "cancels are kept", { { kCancel, 0, 0, 1 }, { kCancel, 0, 0, 2 } }, 52, "3:1@0 3:2@0 " },
        { "another pointer's press and first move are kept",
          { { kPress, 5, 0, 2 }, { kMove, 6, 0, 2 }, { kMove, 7, 0, 2 } }, 52, "0:2@5 1:2@7 " },
        { "a move merges into the pointer's last move behind another pointer's press",
          { { kPress, 5, 0, 2 }, { kMove, 80, 0, 1 } }, 51, "1:1@80 0:2@5 " },
        { "a move after the pointer's release is not merged before it",
          { { kRelease, 50, 0, 1 }, { kPress, 70, 0, 1 }, { kMove, 71, 0, 1 } }, 53, "2:1@50 0:1@70 1:1@71 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        PointerQueue queue;
        PointerQueueFill(queue);
        for (const QueuedPointerEvent& event : c.m_After)
            queue.Add(event.m_Type, event.m_X, event.m_Y, event.m_Id);
        // Read before the drain, which empties the buffer. A new queue writes to buffer 0.
        EXPECT_EQ(queue.GetCount(0), c.m_Count);
        const std::string drained = PointerQueueDescribe(PointerQueueDrain(queue));
        // Stops here if the text is too short, because the unsigned subtraction below would wrap
        // and substr would throw.
        ASSERT_GE(drained.size(), c.m_Tail.size());
        EXPECT_EQ(drained.substr(drained.size() - c.m_Tail.size()), c.m_Tail);
        EXPECT_EQ(drained.substr(0, 6), "0:1@0 ") << "the first press stays first";
    }
}

TEST(PointerQueue, BelowTheLimitEveryMoveIsKeptInOrder)
{
    PointerQueue queue;
    // Two moves in a row from one pointer would merge in a full buffer; with four events both
    // stay.
    queue.Add(kPress, 1, 0, 4);
    queue.Add(kMove, 2, 0, 4);
    queue.Add(kMove, 3, 0, 4);
    queue.Add(kRelease, 4, 0, 4);
    EXPECT_EQ(PointerQueueDescribe(PointerQueueDrain(queue)), "0:4@1 1:4@2 1:4@3 2:4@4 ");
}

TEST(PointerQueue, EventsQueuedWhileDrainingWaitForTheNextDrain)
{
    PointerQueue queue;
    queue.Add(kPress, 1, 0, 0);
    queue.Add(kRelease, 2, 0, 0);
    std::vector<QueuedPointerEvent> first;
    queue.Drain([&](const QueuedPointerEvent& event) {
        first.push_back(event);
        // The write index has already flipped, so these moves go to buffer 1 with x 11 and 12, and
        // the running loop over buffer 0 does not reach them.
        queue.Add(kMove, 10 + event.m_X, 0, 0);
    });
    EXPECT_EQ(PointerQueueDescribe(first), "0:0@1 2:0@2 ");
    EXPECT_EQ(queue.GetWriteIndex(), 1);
    EXPECT_EQ(queue.GetCount(0), 0u);
    EXPECT_EQ(PointerQueueDescribe(PointerQueueDrain(queue)), "1:0@11 1:0@12 ");
    // The third drain reads buffer 0 again, which the first one emptied.
    EXPECT_TRUE(PointerQueueDrain(queue).empty());
}

TEST(PointerQueue, ClearDropsBothBuffers)
{
    PointerQueue queue;
    queue.Add(kPress, 1, 0, 0);
    queue.Drain([&](const QueuedPointerEvent&) {
        queue.Add(kMove, 2, 0, 0);
        // Empties the buffer being drained as well as the move just queued in the other, so the
        // loop ends at its next size check.
        queue.Clear();
    });
    EXPECT_EQ(queue.GetCount(0), 0u);
    EXPECT_EQ(queue.GetCount(1), 0u);
    EXPECT_TRUE(PointerQueueDrain(queue).empty());
}

} // namespace
