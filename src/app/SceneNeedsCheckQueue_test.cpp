// The needs-check queue: who is granted, when the cooldown holds everyone
// back, and how the entries of people who left the lot are dropped.
#include "app/SceneNeedsCheckQueue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using qf::app::SceneNeedsCheckQueue;
using qf::app::Symbol;

struct NeedsStep {
    const char* m_Asker; // null: a game tick of m_TickMs
    int m_TickMs;
    bool m_Granted;
    int m_AskerCount; // the asker's count after the question
};

void RunNeedsSteps(const std::vector<NeedsStep>& steps)
{
    SceneNeedsCheckQueue queue;
    auto active = [](const Symbol&) { return true; };
    for (size_t i = 0; i < steps.size(); ++i) {
        const NeedsStep& step = steps[i];
        SCOPED_TRACE(i);
        if (step.m_Asker == nullptr) {
            queue.LowerCooldown(step.m_TickMs);
            continue;
        }
        EXPECT_EQ(queue.CanCheckNeedsNow(Symbol(step.m_Asker), active), step.m_Granted);
        int count = -1;
        for (const auto& entry : queue.GetEntries()) {
            if (entry.m_ID == Symbol(step.m_Asker))
                count = entry.m_WaitCount;
        }
        EXPECT_EQ(count, step.m_AskerCount);
    }
}

TEST(SceneNeedsCheckQueue, ATieWithTheLargestCountIsGrantedOnceTheCooldownIsOver)
{
    RunNeedsSteps({
        { "NEEDS_A", 0, true, 0 },
        { "NEEDS_B", 0, false, 1 },  // cooldown
        { "NEEDS_A", 0, false, 1 },  // tied with B, still the cooldown
        { nullptr, 1000, false, 0 },
        { "NEEDS_A", 0, true, 0 },   // 2 after its question, above B's 1
        { "NEEDS_B", 0, false, 2 },
        { nullptr, 1000, false, 0 },
        { "NEEDS_C", 0, false, 1 },  // a newcomer is below B's 2
        { "NEEDS_A", 0, false, 1 },
        { "NEEDS_A", 0, true, 0 },   // 2, tied with B: the tie is granted
    });
}

TEST(SceneNeedsCheckQueue, WhileTheCooldownRunsNobodyIsGrantedAndEveryCountGrows)
{
    SceneNeedsCheckQueue queue;
    auto active = [](const Symbol&) { return true; };
    ASSERT_TRUE(queue.CanCheckNeedsNow(Symbol("NEEDS_A"), active));
    EXPECT_EQ(queue.GetCooldown(), SceneNeedsCheckQueue::kCooldownMs);
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(queue.CanCheckNeedsNow(Symbol("NEEDS_A"), active));
        EXPECT_FALSE(queue.CanCheckNeedsNow(Symbol("NEEDS_B"), active));
    }
    ASSERT_EQ(queue.GetEntries().size(), 2u);
    EXPECT_EQ(queue.GetEntries()[0].m_WaitCount, 3);
    EXPECT_EQ(queue.GetEntries()[1].m_WaitCount, 3);
    queue.LowerCooldown(100);
    EXPECT_FALSE(queue.CanCheckNeedsNow(Symbol("NEEDS_B"), active));
    queue.LowerCooldown(100);
    EXPECT_TRUE(queue.CanCheckNeedsNow(Symbol("NEEDS_B"), active));
}

TEST(SceneNeedsCheckQueue, ADepartedPersonIsDroppedOnceItHoldsTheLargestCount)
{
    SceneNeedsCheckQueue queue;
    std::set<std::string> present { "NEEDS_GONE", "NEEDS_A", "NEEDS_B" };
    auto active = [&present](const Symbol& id) { return present.count(id.c_str()) != 0; };
    queue.LowerCooldown(0);
    ASSERT_TRUE(queue.CanCheckNeedsNow(Symbol("NEEDS_A"), active));
    EXPECT_FALSE(queue.CanCheckNeedsNow(Symbol("NEEDS_GONE"), active));
    EXPECT_FALSE(queue.CanCheckNeedsNow(Symbol("NEEDS_GONE"), active));
    EXPECT_FALSE(queue.CanCheckNeedsNow(Symbol("NEEDS_B"), active));
    present.erase("NEEDS_GONE");
    queue.LowerCooldown(1000);
    // The departed entry led with 2 and is dropped; its place goes to the
    // last entry (B), and A's first question since its check then ties with
    // B's count of 1 and is granted.
    EXPECT_TRUE(queue.CanCheckNeedsNow(Symbol("NEEDS_A"), active));
    ASSERT_EQ(queue.GetEntries().size(), 2u);
    EXPECT_EQ(queue.GetEntries()[0].m_ID, Symbol("NEEDS_A"));
    EXPECT_EQ(queue.GetEntries()[1].m_ID, Symbol("NEEDS_B"));
}

} // namespace
