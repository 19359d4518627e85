/*
 * Checks the memory functions and allocators on null and empty blocks, then the lifetime rules of
 * reference-counted objects. Strong references decide when an object dies; weak ones are followed
 * through that death and must read null afterwards. Counted reports its destruction through an int
 * that belongs to the test, which can therefore still be read once the object is gone.
 */
#include "qf/Memory.h"
#include "qf/RefCounted.h"

#include <gtest/gtest.h>

namespace {

struct Counted : qf::RefCounted {
    explicit Counted(int* destroyed) : m_Destroyed(destroyed) {}
    ~Counted() override { ++*m_Destroyed; }
    // The int must outlive the object, so the tests declare it before any reference.
    int* m_Destroyed;
};

TEST(Memory, ReleasingNullAndZeroSizedBlocksIsHarmless)
{
    qf::Dealloc(nullptr);
    qf::VNSTLAllocator().deallocate(nullptr, 0);
    qf::CStringVNSTLAllocator().deallocate(nullptr, 0);
    qf::MallocVNSTLAllocator().deallocate(nullptr, 0);
    void* empty = qf::Alloc(0, "zero", "test", __FILE__, __LINE__);
    qf::Dealloc(empty);
    void* grown = qf::Realloc(nullptr, 16);
    ASSERT_NE(grown, nullptr);
    qf::Dealloc(grown);
    EXPECT_EQ(&qf::GetDefaultVNSTLAllocator(), &qf::GetDefaultVNSTLAllocator());
}

TEST(Memory, AllocationGroupCopiesItsNameAndStartsAtZero)
{
    char name[] = "total";
    qf::debug::AllocationGroup group(name);
    // Changing the caller's buffer after construction tells a copy from a kept pointer, which
    // would now read "Xotal".
    name[0] = 'X';
    EXPECT_STREQ(group.m_Name, "total");
    for (int32_t counter : group.m_Counters)
        EXPECT_EQ(counter, 0);
}

TEST(RefCounted, ObjectLivesUntilItsLastRefGoes)
{
    int destroyed = 0;
    Counted* object = new Counted(&destroyed);
    // A new object starts at zero and not one: the first Ref brings the count to 1, and its copy
    // to 2.
    EXPECT_EQ(object->GetRefCount(), 0);
    {
        qf::Ref<Counted> a(object);
        qf::Ref<Counted> b = a;
        EXPECT_EQ(object->GetRefCount(), 2);
        a = a; // self-assignment keeps the count
        EXPECT_EQ(object->GetRefCount(), 2);
        b.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCounted, AssigningAnObjectKeptAliveOnlyByTheOldTargetIsSafe)
{
    struct Node : qf::RefCounted {
        qf::Ref<Node> m_Child;
    };
    qf::Ref<Node> holder(new Node);
    holder->m_Child = new Node;
    Node* child = holder->m_Child.get();
    // The raw pointer adds no count, so the child's only one belongs to the old node. The
    // assignment has to count the child (1 to 2) before it releases the old node, whose death
    // brings it back to 1; the other order would delete the child first.
    holder = child; // the old target (its only owner) dies during the assignment
    EXPECT_EQ(holder.get(), child);
    EXPECT_EQ(child->GetRefCount(), 1);
}

TEST(RefCounted, DestroyingAnObjectResetsEveryWeakReference)
{
    int destroyed = 0;
    qf::Ref<Counted> strong(new Counted(&destroyed));
    qf::WeakRef<Counted> a(strong.get()), b(strong.get()), c(strong.get());
    EXPECT_EQ(b.Get(), strong.get());
    strong.reset();
    EXPECT_EQ(destroyed, 1);
    for (auto* weak : {&a, &b, &c}) {
        EXPECT_EQ(weak->Get(), nullptr);
        EXPECT_FALSE(weak->IsLinked());
    }
}

TEST(RefCounted, AWeakReferenceDestroyedFirstLeavesTheOthersLinked)
{
    int destroyed = 0;
    qf::Ref<Counted> strong(new Counted(&destroyed));
    qf::WeakRef<Counted> first(strong.get());
    {
        qf::WeakRef<Counted> middle(strong.get());
        qf::WeakRef<Counted> copy(middle);
    }
    // Linked after two references have left, to check that a new one is still reached when the
    // object dies.
    qf::WeakRef<Counted> last(strong.get());
    strong.reset();
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(last.Get(), nullptr);
}

} // namespace
