// Animation tracks and clip targets whose keyframe sequences are narrower
// than what their object reads per sample are dropped at load; the others
// are kept and animate.
#include "qf/m3g/AnimationTargetCheck.h"

#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "qf/Symbol.h"
#include "qf/m3g/LoaderTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace m3gfiles;

// Builds scene files in memory with the m3gfiles helpers, loads them and checks which animation
// tracks or clip targets survive. Records refer to each other by number, so a referenced record
// stands earlier in the file than the one naming it. TrackFile chains a sequence, a controller, a
// track and one object of a Kind, while the clip test writes its animation block by hand. What is
// kept is then animated to show that it still works.
enum class Kind { Group, Mesh, Appearance, Submesh, MorphedSubmesh, Texture };

// The record of an object of `kind` whose Object3D part names `track`.
std::string TargetRecord(Kind kind, uint32_t track)
{
    const Bytes object = Obj(0, {}, {track});
    Bytes node;
    node.Text(object).U8(0).U8(0).U8(1).U8(1).U8(255).U32(0).U8(0);
    // Submesh and MorphedSubmesh share record type 102 and differ in the last count: 2 is followed
    // by two null references, so MORPH_WEIGHTS reads two values there.
    switch (kind) {
    case Kind::Group: return Record(9, Bytes().Text(node).U32(0));
    case Kind::Mesh: return Record(14, Bytes().Text(node).U32(0).U32(0));
    case Kind::Appearance: return Record(3, Bytes().Text(object).U8(0).U32(0).U32(0).U32(0).U32(0).U32(0));
    case Kind::Submesh: return Record(102, Bytes().Text(object).U32(0).U32(0).I32(0));
    case Kind::MorphedSubmesh: return Record(102, Bytes().Text(object).U32(0).U32(0).I32(2).U32(0).U32(0));
    case Kind::Texture:
        // No transforms, no image, black blend colour, then blending,
        // wrapping and filters.
        return Record(17, Bytes().Text(object).U8(0).U8(0).U32(0).U8(0).U8(0).U8(0).U8(228).U8(241).U8(241).U8(208)
                                  .U8(210));
    }
    // No enumerator reaches this, since each case returns; it gives the function a value on every
    // path.
    return std::string();
}

std::string ControllerRecord()
{
    // Speed 1, weight 1 and both reference times at 0 make sequence time equal world time, so
    // Animate(50) samples at 50. Equal ends of the active interval mean the controller is always
    // active.
    return Record(1, Bytes().Text(Obj()).F32(1).F32(1).I32(0).I32(0).F32(0).I32(0));
}

std::string TrackRecord(uint32_t sequence, uint32_t controller, int property)
{
    return Record(2, Bytes().Text(Obj()).U32(sequence).U32(controller).U32(static_cast<uint32_t>(property)));
}

std::string Sequence(uint32_t components, float value = 0.5f)
{
    // Both keys hold the same values, so a sample between them is that value too. Four times 0.5
    // is also a unit quaternion (4 x 0.25 = 1), which normalising leaves unchanged.
    const std::vector<float> values(components, value);
    return SequenceRecord({{0, values}, {100, values}}, components);
}

// 2: the sequence; 3: the controller; 4: the track; 5: the animated object.
std::string TrackFile(Kind kind, int property, uint32_t components)
{
    // The target must come last, as a reference resolves only to an earlier record. Being
    // referenced clears a record's root flag, so the target is the only root left.
    return File({Sequence(components), ControllerRecord(), TrackRecord(2, 3, property), TargetRecord(kind, 4)});
}

TEST(AnimationTargetCheck, TracksNarrowerThanTheirPropertyAreDropped)
{
    struct Case {
        Kind kind;
        int property;
        uint32_t components;
        bool kept;
    };
    const Case cases[] = {
        {Kind::Group, m3g::ORIENTATION, 1, false},
        {Kind::Group, m3g::ORIENTATION, 3, false},
        {Kind::Group, m3g::ORIENTATION, 4, true},
        {Kind::Group, m3g::TRANSLATION, 2, false},
        {Kind::Group, m3g::TRANSLATION, 3, true},
        {Kind::Group, m3g::SCALE, 1, false},
        {Kind::Group, m3g::SCALE, 3, true},
        {Kind::Group, m3g::ALPHA, 1, true},
        {Kind::Group, m3g::VISIBILITY, 1, true},
        // A property the object ignores reads nothing.
        {Kind::Group, m3g::COLOR, 1, true},
        {Kind::Group, m3g::MORPH_WEIGHTS, 1, true},
        {Kind::Mesh, m3g::COLOR, 3, false},
        {Kind::Mesh, m3g::COLOR, 4, true},
        {Kind::Mesh, m3g::ORIENTATION, 2, false},
        {Kind::Appearance, m3g::COLOR, 3, false},
        {Kind::Appearance, m3g::COLOR, 4, true},
        {Kind::Appearance, m3g::ALPHA, 1, true},
        {Kind::Appearance, m3g::Appearance::TEXCOORD_OFFSET, 1, false},
        {Kind::Appearance, m3g::Appearance::TEXCOORD_OFFSET, 2, true},
        {Kind::Appearance, m3g::Appearance::TEXCOORD_ANGLE, 1, true},
        {Kind::Appearance, m3g::ORIENTATION, 1, true},
        {Kind::Submesh, m3g::MORPH_WEIGHTS, 1, true},
        {Kind::MorphedSubmesh, m3g::MORPH_WEIGHTS, 1, false},
        {Kind::MorphedSubmesh, m3g::MORPH_WEIGHTS, 2, true},
        {Kind::MorphedSubmesh, m3g::VISIBILITY, 1, true},
        {Kind::Texture, m3g::ORIENTATION, 3, false},
        {Kind::Texture, m3g::ORIENTATION, 4, true},
        {Kind::Texture, m3g::TRANSLATION, 3, true},
    };
    for (const Case& c : cases) {
        // The kind is printed as its enumerator value, counted from 0: a failure with "kind 5" is
        // a Texture.
        const std::string where = "kind " + std::to_string(static_cast<int>(c.kind)) + ", property " +
                                  std::to_string(c.property) + ", components " + std::to_string(c.components);
        const Object3DVector roots = LoadBytes(TrackFile(c.kind, c.property, c.components));
        // Holds for dropped tracks as well: the track lost its root flag when the object's record
        // named it, before the width check removed it. The assertion also guards roots[0] below.
        ASSERT_EQ(roots.size(), 1u) << where;
        m3g::Object3D* object = roots[0].get();
        EXPECT_EQ(object->GetAnimationTrackCount(), c.kept ? 1 : 0) << where;
        // Ties the table to the object's own answer. For a Group and ORIENTATION that is 4, so 3
        // components give 4 <= 3, false, matching kept.
        EXPECT_EQ(object->GetAnimationPropertyComponentCount(c.property) <= static_cast<int>(c.components),
                  c.kept)
            << where;
        // Whatever was kept animates within its samples.
        for (int time : {0, 50, 100})
            object->Animate(time);
    }
}

TEST(AnimationTargetCheck, OrientationTrackOverOneComponentIsDroppedAndAnimateIsSafe)
{
    const Object3DVector roots = LoadBytes(TrackFile(Kind::Group, m3g::ORIENTATION, 1));
    m3g::Group* group = Only<m3g::Group>(roots);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetAnimationTrackCount(), 0);
    float before[4];
    group->GetOrientationQuat(before);
    group->Animate(50);
    float after[4];
    group->GetOrientationQuat(after);
    // Exact comparison is intended: with no track left, Animate must not write the orientation at
    // all.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(before[i], after[i]);

    // The same file with a four-value sequence keeps its track, which turns
    // the group.
    const Object3DVector kept = LoadBytes(TrackFile(Kind::Group, m3g::ORIENTATION, 4));
    m3g::Group* turned = Only<m3g::Group>(kept);
    ASSERT_NE(turned, nullptr);
    ASSERT_EQ(turned->GetAnimationTrackCount(), 1);
    turned->Animate(50);
    float quaternion[4];
    turned->GetOrientationQuat(quaternion);
    EXPECT_FLOAT_EQ(quaternion[0], 0.5f);
}

TEST(AnimationTargetCheck, ClipTargetsNarrowerThanTheirPropertyAreDroppedAndSpansShrink)
{
    // 2: the child; 3: a one-value sequence of 1 (shown); 4: a three-value
    // one; 5: the
    // animated group with targets A (visibility, skip 2), B (orientation over
    // one value: dropped) and C (translation over three values).
    Bytes block;
    // The count must match the three entries below, each giving property, child record, sequence
    // record and skip count.
    block.I16(3);
    block.I32(m3g::VISIBILITY).U32(2).U32(3).I32(2);
    block.I32(m3g::ORIENTATION).U32(2).U32(3).I32(0);
    block.I32(m3g::TRANSLATION).U32(2).U32(4).I32(0);
    block.I16(1).I16(4).Text("walk").I32(0).I32(100).U8(0);
    // GroupRecord takes the block by pointer, so the text needs a named variable that outlives the
    // call.
    const std::string blockText = block.Get();
    const Object3DVector roots =
        LoadBytes(File({GroupRecord({}), Sequence(1, 1.0f), Sequence(3), GroupRecord({2}, 5, &blockText)}));
    m3g::Group* root = Only<m3g::Group>(roots);
    ASSERT_NE(root, nullptr);
    const m3g::AnimationGroup* group = root->GetAnimationGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetTargetCount(), 2);
    EXPECT_EQ(group->GetTarget(0).m_Property, m3g::VISIBILITY);
    // A's skip of 2 covered B and C. With B gone it must shrink to 1, or it would reach past the
    // last target.
    EXPECT_EQ(group->GetTarget(0).m_SkipCount, 1);
    EXPECT_EQ(group->GetTarget(1).m_Property, m3g::TRANSLATION);
    ASSERT_TRUE(root->ApplyAnimation(qf::Symbol("walk"), 50.0f, 1.0f));
    root->CommitAnimation();
    float translation[3];
    // The cast holds because record 2, the only child, is a group and thus a Node.
    static_cast<m3g::Node*>(root->GetChild(0))->GetTranslation(translation);
    // Checks the last of the three components, so the sequence's third value has arrived through
    // the target that moved from index 2 to 1.
    EXPECT_FLOAT_EQ(translation[2], 0.5f);
}

} // namespace
