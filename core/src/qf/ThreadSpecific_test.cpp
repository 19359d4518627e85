// Thread-specific slots: each thread sees only its own value.
#include "qf/ThreadSpecific.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

void* ValueOnNewThread(const qf::ThreadSpecific& slot)
{
    int marker = 0;
    void* value = &marker; // anything but null
    std::thread other([&] { value = slot.Get(); });
    other.join();
    return value;
}

TEST(ThreadSpecific, EachThreadReadsOnlyItsOwnValue)
{
    qf::ThreadSpecific slot;
    qf::ThreadSpecific otherSlot;
    int mine = 0;
    int theirs = 0;
    EXPECT_EQ(slot.Get(), nullptr);

    slot.Set(&mine);
    EXPECT_EQ(slot.Get(), &mine);
    EXPECT_EQ(otherSlot.Get(), nullptr);
    EXPECT_EQ(ValueOnNewThread(slot), nullptr);

    void* seenThere = nullptr;
    std::thread other([&] {
        slot.Set(&theirs);
        seenThere = slot.Get();
    });
    other.join();
    EXPECT_EQ(seenThere, &theirs);
    EXPECT_EQ(slot.Get(), &mine);

    slot.Set(nullptr);
    EXPECT_EQ(slot.Get(), nullptr);
}

TEST(ThreadSpecific, SlotsBeyondTheSystemLimitStayEmptyAndNeverShareAKey)
{
    // More slots than the process has keys: those without one read null and
    // ignore Set, and no slot ever answers with another slot's value.
    const size_t count = 1200;
    std::vector<std::unique_ptr<qf::ThreadSpecific>> slots;
    std::vector<int> values(count);
    for (size_t i = 0; i < count; ++i) {
        slots.push_back(std::make_unique<qf::ThreadSpecific>());
        slots.back()->Set(&values[i]);
    }
    size_t working = 0;
    for (size_t i = 0; i < count; ++i) {
        void* value = slots[i]->Get();
        EXPECT_TRUE(value == nullptr || value == &values[i]) << i;
        working += value != nullptr;
    }
    EXPECT_GT(working, 0u);
    EXPECT_LT(working, count);
    slots.clear();

    qf::ThreadSpecific again;
    int value = 0;
    again.Set(&value);
    EXPECT_EQ(again.Get(), &value);
}

} // namespace
