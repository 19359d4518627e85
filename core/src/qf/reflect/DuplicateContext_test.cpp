// Deep copies of native graphs: shared objects stay shared, cycles stay
// cycles, every member kind is copied its own way, and types that copy
// themselves or cannot make objects are honoured.
#include "qf/reflect/DuplicateContext.h"

#include "ReflectTestSupport.h"

#include <gtest/gtest.h>

namespace qf::reflect::test {
namespace {

// Builds small object graphs, copies them through one DuplicateContext and compares copy and
// source by pointer and by value. The fixture makes fresh types for each test and notes the live
// object count before the body runs. Its destructor compares the count after the test's locals are
// gone, so a graph that owns itself has to be broken up by hand first.
class DuplicateTest : public ::testing::Test {
protected:
    DuplicateTest() { MakeTestTypes(m_Types); }
    // Every test releases all it made (a leak in one test does not fail the next).
    ~DuplicateTest() override { EXPECT_EQ(LiveTestObjects(), m_LiveAtStart); }

    const int m_LiveAtStart = LiveTestObjects();
    TypeScope m_Types;
};

TEST_F(DuplicateTest, GraphIsCopiedWithItsSharingAndCycles)
{
    Ref<Link> loop(new Link());
    loop->m_Value = 5;
    loop->m_Next = loop;
    Ref<Plain> plain(new Plain());
    plain->m_Count = 3;
    plain->m_On = true;
    plain->m_Name = "name";
    plain->m_Label = L"label";
    plain->m_Bounds = math::AABB(Vectormath::Aos::Vector3(1, 2, 3), Vectormath::Aos::Vector3(4, 5, 6));
    plain->m_Raw = Vectormath::Aos::Vector3(7, 8, 9);
    plain->m_Blob = serialization::BulkItem(4);
    Ref<Derived> derived(new Derived());
    derived->m_Value = 1;
    derived->m_Extra = 2;
    derived->m_Next = plain;
    Ref<Holder> holder(new Holder());
    holder->m_Slot.m_Weight = 3;
    holder->m_Slot.m_Label = "slot";
    holder->m_Slot.m_Target = plain;
    Ref<Group> group(new Group());
    group->m_Tag = "tag";
    // loop appears twice, and plain is also reached from derived and from the slot, so sharing is
    // tested within the list and across objects.
    group->m_Items = {loop, loop, plain, derived, nullptr, holder};

    DuplicateContext context;
    Ref<Object> copy = context.Duplicate(group.get());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetType(), Group::s_Type);
    Group* copiedGroup = static_cast<Group*>(copy.get());
    EXPECT_NE(copiedGroup, group.get());
    EXPECT_EQ(copiedGroup->m_Tag, "tag");
    ASSERT_EQ(copiedGroup->m_Items.size(), 6u);
    EXPECT_FALSE(copiedGroup->m_Items[4]);

    Link* copiedLoop = static_cast<Link*>(copiedGroup->m_Items[0].get());
    EXPECT_NE(copiedLoop, loop.get());
    // The second request for loop is answered from m_Copies, so both entries are one object.
    EXPECT_EQ(copiedGroup->m_Items[1].get(), copiedLoop);
    EXPECT_EQ(copiedLoop->m_Next.get(), copiedLoop);
    EXPECT_EQ(copiedLoop->m_Value, 5);

    Plain* copiedPlain = static_cast<Plain*>(copiedGroup->m_Items[2].get());
    EXPECT_NE(copiedPlain, plain.get());
    EXPECT_EQ(copiedPlain->m_Count, 3);
    EXPECT_TRUE(copiedPlain->m_On);
    EXPECT_EQ(copiedPlain->m_Name, "name");
    EXPECT_EQ(copiedPlain->m_Label, L"label");
    EXPECT_EQ(copiedPlain->m_Bounds.m_Min.getZ(), 3.0f);
    EXPECT_EQ(copiedPlain->m_Bounds.m_Max.getX(), 4.0f);
    EXPECT_EQ(copiedPlain->m_Raw.getY(), 8.0f);
    // Bulk items are shared, not copied.
    EXPECT_EQ(copiedPlain->m_Blob.GetConstData(), plain->m_Blob.GetConstData());

    // Derived inherits Link's s_Type but reports s_DerivedType; this must hold before the cast
    // below is valid.
    ASSERT_EQ(copiedGroup->m_Items[3]->GetType(), Derived::s_DerivedType);
    Derived* copiedDerived = static_cast<Derived*>(copiedGroup->m_Items[3].get());
    EXPECT_EQ(copiedDerived->m_Extra, 2);
    EXPECT_EQ(copiedDerived->m_Value, 1);
    // plain was copied at index 2, before derived at index 3, so this reference resolves to the
    // recorded copy.
    EXPECT_EQ(copiedDerived->m_Next.get(), copiedPlain);

    // An embedded structure is copied member by member, references included.
    ASSERT_EQ(copiedGroup->m_Items[5]->GetType(), Holder::s_Type);
    const Slot& copiedSlot = static_cast<Holder*>(copiedGroup->m_Items[5].get())->m_Slot;
    EXPECT_EQ(copiedSlot.m_Weight, 3);
    EXPECT_EQ(copiedSlot.m_Label, "slot");
    EXPECT_EQ(copiedSlot.m_Target.get(), copiedPlain);

    // Each link keeps itself alive through m_Next. The copy's cycle is separate from the source's,
    // so both must be cut or the live count ends two too high.
    loop->m_Next.reset();
    copiedLoop->m_Next.reset();
}

TEST_F(DuplicateTest, TypesThatCopyThemselvesOrCannotMakeObjects)
{
    // A type whose objects are shared instead of copied, and one whose
    // objects cannot be made again.
    class Shared : public TestObject<Shared> {};
    class Fixed : public TestObject<Fixed> {};
    // Neither type here is registered: Duplicate asks the object for its type and does not go
    // through the registry.
    Type* shared = m_Types.Make("Shared", Object::GetStaticType(), &Construct<Shared>);
    shared->SetDuplicator(
        [](DuplicateContext&, const Object* source) { return Ref<Object>(const_cast<Object*>(source)); });
    Shared::s_Type = shared;
    Type* fixed = m_Types.Make("Fixed", Object::GetStaticType(), &Construct<Fixed>);
    // Create tests this flag as well as the constructor, so it returns null although a constructor
    // was given.
    fixed->SetAbstract(true);
    Fixed::s_Type = fixed;

    Ref<Group> group(new Group());
    Ref<Object> sharedObject(new Shared());
    Ref<Object> fixedObject(new Fixed());
    group->m_Items = {sharedObject, fixedObject, sharedObject};

    DuplicateContext context;
    EXPECT_FALSE(context.Duplicate(nullptr));
    // This records null for fixedObject, and the group copy below meets that entry again.
    EXPECT_FALSE(context.Duplicate(fixedObject.get()));
    Ref<Object> copy = context.Duplicate(group.get());
    ASSERT_TRUE(copy);
    const ObjectRefVector& items = static_cast<Group*>(copy.get())->m_Items;
    ASSERT_EQ(items.size(), 3u);
    // The duplicator returned the source itself, so the copied group refers to the original
    // object.
    EXPECT_EQ(items[0], sharedObject);
    EXPECT_FALSE(items[1]);
    EXPECT_EQ(items[2], sharedObject);
}

} // namespace
} // namespace qf::reflect::test
