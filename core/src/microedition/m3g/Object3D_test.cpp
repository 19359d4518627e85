// Tests of scene-object identity: the animate switch, find by user ID and by
// name, user data blocks, reference listing, duplication contexts with
// repaired references, and the fast casts and class identifiers.
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/NodeInstance.h"
#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/Transformable.h"
#include "microedition/m3g/World.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using m3g::Object3D;

// A plain scene object that counts its commits and keeps one uncounted
// reference to another object, repaired through the duplication context
// the way copied animation targets are.
class Object3DProbe : public Object3D {
public:
    // All of 0x1E lies inside the mask 0x1F, so m3g_cast to this class accepts a probe. The node
    // classes in the cast table below all end in 0x71, and 0x71 & 0x1F = 0x11, so none of them
    // would pass as a probe.
    static constexpr int s_M3GCastID = 0x1E;
    static constexpr int s_M3GCastMask = 0x1F;

    // Duplicate gets its blank object here. It starts with count 0, so whoever receives the copy
    // must put it in a counted pointer or delete it.
    Object3D* NewInstance() const override { return new Object3DProbe(); }
    int GetM3GUniqueClassID() const override { return 250; }
    int GetM3GCastID() const override { return s_M3GCastID; }
    int GetM3GCastMask() const override { return s_M3GCastMask; }
    // Animate reaches this once per run while the animation flag is set, so the counter shows
    // whether a run got as far as its commit.
    void PostAnimate(int time) override
    {
        ++m_Commits;
        m_LastTime = time;
    }
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override
    {
        // The base part goes first and carries the ID, name, flags and user data; this class adds
        // only its own pointer.
        Object3D::DuplicateTo(copy, context);
        Object3DProbe* target = static_cast<Object3DProbe*>(copy);
        // The slot must hold the source's target before it is registered, because
        // AddPendingReference reads it to look for an existing copy. The context keeps the address
        // of the slot, so the copy must stay alive while further objects are duplicated in that
        // context.
        target->m_Target = m_Target;
        context.AddPendingReference(&target->m_Target);
    }

    int m_Commits = 0;
    // Stays -1 until the first commit, which no time used in these tests equals.
    int m_LastTime = -1;
    Object3D* m_Target = nullptr;
};

// A node with a mesh's cast identity, standing for the mesh classes.
class MeshLike : public m3g::Node {
public:
    Object3D* NewInstance() const override { return new MeshLike(); }
    int GetM3GUniqueClassID() const override { return 14; }
    // Shares the low byte 0x71 with the other nodes, but 0x471 & 0x7FF is neither 0x271 (group)
    // nor 0x171 (camera), so only the casts to the common bases succeed.
    int GetM3GCastID() const override { return 0x471; }
    int GetM3GCastMask() const override { return 0x7FF; }
};

TEST(Object3D, NewObjectDefaults)
{
    Object3DProbe probe;
    EXPECT_EQ(probe.GetUserID(), 0);
    // The value 1 is FLAG_ANIMATION_ENABLED alone: a new object animates without any set-up.
    EXPECT_EQ(probe.GetFlags(), 1u);
    EXPECT_TRUE(probe.GetName().empty());
    EXPECT_FALSE(probe.HasUserData());
    EXPECT_EQ(probe.GetReferenceCount(), 0);
}

TEST(Object3D, AnimateDoesNothingWhileSwitchedOff)
{
    Object3DProbe probe;
    // With no tracks and no references to lower it, the result is the time passed in.
    EXPECT_EQ(probe.Animate(40), 40);
    EXPECT_EQ(probe.m_Commits, 1);
    EXPECT_EQ(probe.m_LastTime, 40);

    // SetFlags replaces the whole word. Storing only bit 1 (value 2) therefore clears bit 0, and
    // that is what switches animation off.
    probe.SetFlags(Object3D::FLAG_ANIMATION_TARGET);
    EXPECT_EQ(probe.Animate(50), 0);
    // Still 1: the run at time 50 returned before PostAnimate.
    EXPECT_EQ(probe.m_Commits, 1);
}

TEST(Object3D, FindMatchesSelfFirstThenReferencesLastToFirst)
{
    midp::ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
    m3g::Group* first = new m3g::Group();
    m3g::Group* second = new m3g::Group();
    m3g::Group* nested = new m3g::Group();
    root->AddChild(first);
    root->AddChild(second);
    first->AddChild(nested);
    root->SetUserID(5);
    first->SetUserID(7);
    // The same ID as `first`, on purpose: the result for 7 shows which child is visited earlier.
    second->SetUserID(7);
    nested->SetUserID(9);
    first->SetName("arm");
    nested->SetName("hand");
    // Also on `nested`, which hangs below `first`. The search reaches `second` before it enters
    // the subtree of `first`, so `second` is expected for "hand".
    second->SetName("hand");

    struct Case {
        int32_t userID;
        const char* name;
        Object3D* expected;
    };
    const Case cases[] = {
        {5, nullptr, root.get()},
        {7, nullptr, second},   // children are searched from the last
        {9, nullptr, nested},
        {4, nullptr, nullptr},
        {-1, nullptr, nullptr}, // -1 is never searched for
        {0, "arm", first},
        {0, "hand", second},
        {0, "leg", nullptr},
    };
    for (const Case& c : cases) {
        // A row with a name searches by name and its userID is ignored; a row with a null name
        // searches by ID. The string is wrapped explicitly to pick the name overload.
        Object3D* found = c.name ? root->Find(qf::CString(c.name)) : root->Find(c.userID);
        EXPECT_EQ(found, c.expected) << c.userID << " " << (c.name ? c.name : "");
    }
    // The empty name of nameless objects matches the root, not a child.
    EXPECT_EQ(root->Find(qf::CString()), root.get());
}

TEST(Object3D, UserDataKeepsTheFirstBlockAndSharesBytes)
{
    Object3DProbe probe;
    EXPECT_TRUE(probe.GetUserData(3).IsEmpty());
    EXPECT_FALSE(probe.HasUserData()) << "reading never creates the map";

    qf::MemoryBuffer first("abc", 3);
    probe.SetUserData(3, first);
    // Key 3 is taken, so this call changes nothing; had it replaced the block, the comparison
    // below would see "xyz".
    probe.SetUserData(3, qf::MemoryBuffer("xyz", 3));
    qf::MemoryBuffer stored = probe.GetUserData(3);
    // Stops the test on a wrong size, since memcmp reads three bytes.
    ASSERT_EQ(stored.GetSize(), 3u);
    EXPECT_EQ(std::memcmp(stored.GetData(), "abc", 3), 0);
    EXPECT_EQ(stored.GetData(), first.GetData()) << "the bytes are shared, not copied";
    // The map exists by now, yet a key without a block still reads as empty.
    EXPECT_TRUE(probe.GetUserData(4).IsEmpty());
}

TEST(Object3D, GetReferencesCountsThenFills)
{
    m3g::Group group;
    m3g::Group* a = new m3g::Group();
    m3g::Group* b = new m3g::Group();
    group.AddChild(a);
    group.AddChild(b);
    midp::array<Object3D*> none;
    // An empty array asks for the count only, which lets a caller size the array for a second
    // call.
    EXPECT_EQ(group.GetReferences(none), 2);
    midp::array<Object3D*> references(2);
    EXPECT_EQ(group.GetReferences(references), 2);
    // Listed in the order of adding, unlike the search, which visits the last child first.
    EXPECT_EQ(references[0], a);
    EXPECT_EQ(references[1], b);
    // An object without references reports 0 even when it is handed an array with room.
    EXPECT_EQ(Object3DProbe().GetReferences(references), 0);
}

TEST(Object3D, DuplicateCopiesIdentityAndUserData)
{
    Object3DProbe source;
    source.SetUserID(12);
    source.SetName("probe");
    // Differs from the constructor's value 1, so the check on the copy proves that the flags were
    // copied and not just initialised.
    source.SetFlags(Object3D::FLAG_ANIMATION_TARGET);
    source.SetUserData(1, qf::MemoryBuffer("q", 1));
    // The copy arrives with count 0; this pointer becomes its owner and frees it at the end of the
    // test.
    midp::ReferenceCountedPointer<Object3D> copy(source.Duplicate());
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), &source);
    EXPECT_EQ(copy->GetUserID(), 12);
    EXPECT_EQ(copy->GetName(), "probe");
    EXPECT_EQ(copy->GetFlags(), static_cast<uint32_t>(Object3D::FLAG_ANIMATION_TARGET));
    // Equal addresses, not just equal contents: the copy's block shares the source's bytes.
    EXPECT_EQ(copy->GetUserData(1).GetData(), source.GetUserData(1).GetData());
    // A new map: a key added to the copy is not seen by the source.
    copy->SetUserData(2, qf::MemoryBuffer("r", 1));
    EXPECT_TRUE(source.GetUserData(2).IsEmpty());
}

TEST(Object3D, DuplicatesAreSharedWithinOneContextOnly)
{
    Object3DProbe source;
    Object3D::DuplicateContext context;
    Object3D* first = source.Duplicate(&context);
    EXPECT_EQ(first->GetReferenceCount(), 0);
    // The context already maps `source` to `first`, so the second call hands back that object and
    // makes no new one.
    EXPECT_EQ(source.Duplicate(&context), first);

    Object3D::DuplicateContext other;
    Object3D* second = source.Duplicate(&other);
    // Without a context the call shares nothing with earlier duplications.
    Object3D* third = source.Duplicate();
    EXPECT_NE(second, first);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    // The contexts hold plain pointers and no counted pointer took these copies, so the test
    // deletes each one itself. `first` is deleted once although two calls returned it.
    delete first;
    delete second;
    delete third;
}

TEST(Object3D, PendingReferencesPointAtCopiesMadeLaterOrEarlier)
{
    Object3DProbe target;
    Object3DProbe outside;
    Object3DProbe holder;
    holder.m_Target = &target;

    // The holder first: its copy's slot is repaired when the target follows.
    {
        Object3D::DuplicateContext context;
        midp::ReferenceCountedPointer<Object3DProbe> holderCopy(static_cast<Object3DProbe*>(holder.Duplicate(&context)));
        // Nothing has copied `target` yet, so the slot still names the source object while it
        // waits in the context.
        EXPECT_EQ(holderCopy->m_Target, &target);
        // Duplicating in the same context is what triggers the repair; a new context would know
        // nothing of the waiting slot.
        midp::ReferenceCountedPointer<Object3D> targetCopy(target.Duplicate(&context));
        EXPECT_EQ(holderCopy->m_Target, targetCopy.get());
    }
    // The target first: the slot is repaired as it is registered.
    {
        Object3D::DuplicateContext context;
        midp::ReferenceCountedPointer<Object3D> targetCopy(target.Duplicate(&context));
        midp::ReferenceCountedPointer<Object3DProbe> holderCopy(static_cast<Object3DProbe*>(holder.Duplicate(&context)));
        EXPECT_EQ(holderCopy->m_Target, targetCopy.get());
    }
    // A target never duplicated in the context stays the source object.
    {
        holder.m_Target = &outside;
        // The copy's slot is registered but no copy of `outside` ever follows, so the pointer
        // taken from the source remains.
        midp::ReferenceCountedPointer<Object3DProbe> holderCopy(static_cast<Object3DProbe*>(holder.Duplicate()));
        EXPECT_EQ(holderCopy->m_Target, &outside);
    }
}

TEST(Object3D, ClassIdentifiersAndFastCasts)
{
    midp::ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
    midp::ReferenceCountedPointer<m3g::World> world(new m3g::World());
    midp::ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    midp::ReferenceCountedPointer<m3g::NodeInstance> instance(new m3g::NodeInstance());
    MeshLike mesh;
    Object3DProbe probe;

    struct Case {
        Object3D* object;
        int uniqueClassID;
        int castID;
        int castMask;
        bool isTransformable, isNode, isGroup, isWorld, isCamera;
    };
    // World passes as a group because 0xA71 & 0x7FF = 0x271. The reverse fails: under the wider
    // mask 0x1FFF a group keeps 0x271, which is not 0xA71.
    const Case cases[] = {
        {group, 9, 0x271, 0x7FF, true, true, true, false, false},
        {world, 22, 0xA71, 0x1FFF, true, true, true, true, false},
        {camera, 5, 0x171, 0x7FF, true, true, false, false, true},
        {instance, 23, 0x571, 0x7FF, true, true, false, false, false},
        {&mesh, 14, 0x471, 0x7FF, true, true, false, false, false},
        {&probe, 250, 0x1E, 0x1F, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Adds the class ID to any failure message, since the checks below are the same for every
        // row.
        SCOPED_TRACE(c.uniqueClassID);
        EXPECT_EQ(c.object->GetM3GUniqueClassID(), c.uniqueClassID);
        EXPECT_EQ(c.object->GetM3GCastID(), c.castID);
        EXPECT_EQ(c.object->GetM3GCastMask(), c.castMask);
        EXPECT_EQ(m3g::m3g_cast<m3g::Transformable>(c.object) != nullptr, c.isTransformable);
        EXPECT_EQ(m3g::m3g_cast<m3g::Node>(c.object) != nullptr, c.isNode);
        EXPECT_EQ(m3g::m3g_cast<m3g::Group>(c.object) != nullptr, c.isGroup);
        EXPECT_EQ(m3g::m3g_cast<m3g::World>(c.object) != nullptr, c.isWorld);
        EXPECT_EQ(m3g::m3g_cast<m3g::Camera>(c.object) != nullptr, c.isCamera);
        // Object3D has cast ID 0 and mask 0, and anything & 0 == 0, so every object that is not
        // null matches.
        EXPECT_EQ(m3g::m3g_cast<Object3D>(c.object), c.object);
    }
    // The typed null is needed because the template cannot deduce a class from a bare nullptr.
    EXPECT_EQ(m3g::m3g_cast<m3g::Node>(static_cast<Object3D*>(nullptr)), nullptr);
}

} // namespace
