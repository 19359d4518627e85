// Tests of the scene graph's counted objects: counts through both smart
// pointers, destruction at the last release, overridable count hooks,
// identity equality and counting from several threads.
#include "microedition/Object.h"
#include "microedition/ReferenceCountedPointer.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Records its destruction and how often the increment hook ran.
class Probe : public midp::Object {
public:
    // Both counters are borrowed and written until the probe dies, so they must outlive it.
    // Without a second argument the probe counts references but records no increments.
    explicit Probe(int* destroyed, int* increments = nullptr) : m_Destroyed(destroyed), m_Increments(increments) {}
    ~Probe() override { ++*m_Destroyed; }
    void _incRef() const override
    {
        if (m_Increments)
            ++*m_Increments;
        // Forwarding keeps the real count moving; if only the test counter rose, the object's
        // count would stay at 0 while pointers held it.
        midp::Object::_incRef();
    }

private:
    int* m_Destroyed;
    int* m_Increments;
};

TEST(ReferenceCounted, LastReleaseThroughEitherPointerDestroysOnce)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    // A new object starts at 0, not 1: the first pointer that takes it supplies the first count.
    EXPECT_EQ(probe->GetReferenceCount(), 0);
    {
        midp::ReferenceCountedPointer<Probe> first(probe);
        boost::intrusive_ptr<Probe> second(probe);
        // Converting to a pointer of the base type counts on the same object, so the three holders
        // make 3.
        midp::ReferenceCountedPointer<midp::Object> third = first;
        EXPECT_EQ(probe->GetReferenceCount(), 3);
        first.reset();
        second.reset();
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(probe->GetReferenceCount(), 1);
    }
    // The end of the scope released `third`, the last holder. The destructor increments rather
    // than sets a flag, so a second destruction would show as 2.
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounted, DecrementReportsZeroWithoutDestroying)
{
    int destroyed = 0;
    // The probe lives on the stack, so a decrement that deleted at zero would free memory that
    // never came from the heap. `_decRef` only reports zero and leaves the deletion to its caller,
    // as `array::Discard` relies on.
    Probe probe(&destroyed);
    probe._incRef();
    EXPECT_TRUE(probe._decRef());
    EXPECT_EQ(destroyed, 0);
    // Null is ignored by both hooks.
    midp::intrusive_ptr_add_ref(nullptr);
    midp::intrusive_ptr_release(nullptr);
}

TEST(ReferenceCounted, HooksGoThroughTheVirtualSlot)
{
    int destroyed = 0;
    int increments = 0;
    {
        boost::intrusive_ptr<Probe> held(new Probe(&destroyed, &increments));
        midp::ReferenceCountedPointer<Probe> again(held.get());
    }
    // One increment from each pointer type: had either bypassed the override, this would be below
    // 2.
    EXPECT_EQ(increments, 2);
    EXPECT_EQ(destroyed, 1);
}

TEST(ReferenceCounted, SelfAssignmentKeepsTheTarget)
{
    int destroyed = 0;
    midp::ReferenceCountedPointer<Probe> pointer(new Probe(&destroyed));
    // The pointer holds the only count here, so an assignment that released before it added would
    // destroy the probe and keep a dangling address.
    pointer = pointer.get();
    pointer = pointer;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(pointer->GetReferenceCount(), 1);
}

TEST(ReferenceCounted, CountsFromSeveralThreadsBalance)
{
    int destroyed = 0;
    midp::ReferenceCountedPointer<Probe> root(new Probe(&destroyed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&root] {
            // Four threads make 80000 copy and release pairs. `root` holds one count throughout,
            // so no copy is ever the last holder, and a lost update would show in the final count.
            for (int i = 0; i < 20000; ++i) {
                midp::ReferenceCountedPointer<Probe> copy = root;
                (void)copy;
            }
        });
    }
    // The threads use `root` by reference, so they must end before its count is read and before it
    // goes out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(root->GetReferenceCount(), 1);
    EXPECT_EQ(destroyed, 0);
}

TEST(Object, EqualsIsIdentityAndHashIsTheAddress)
{
    int destroyed = 0;
    Probe a(&destroyed);
    Probe b(&destroyed);
    EXPECT_TRUE(a.Equals(&a));
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_EQ(a.HashCode(), reinterpret_cast<intptr_t>(&a));
}

} // namespace
