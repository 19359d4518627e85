// Tests of how many sample components each scene object reads per animation
// property, and that samples shorter or longer than that are read only as far
// as they reach, whether they come from tracks or from clips.
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counted pointer that keeps an object made with `new` alive for as long as a test or a returned
// value needs it.
template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

// A one-keyframe step sequence of `components` values 10, 11, 12, ...
m3g::KeyframeSequence* DistinctSequence(int components)
{
    // With a single STEP keyframe there is nothing to interpolate, so a sample gives back the
    // exact values and the tests can compare floats with EXPECT_EQ.
    auto* sequence = new m3g::KeyframeSequence(1, components, m3g::KeyframeSequence::STEP);
    std::vector<float> values;
    // Each component gets its own value, so a sample that lands in the wrong component shows up;
    // three components give 10, 11, 12.
    for (int i = 0; i < components; ++i)
        values.push_back(10.0f + static_cast<float>(i));
    sequence->SetKeyframe(0, 0, values.data());
    return sequence;
}

// Drives one property of `object` by a track. The new controller keeps its default weight of 1 and
// maps world time 0 to position 0, so Animate(0) delivers the sequence values unscaled.
void AddTrack(m3g::Object3D& object, int property, m3g::KeyframeSequence* sequence)
{
    auto* track = new m3g::AnimationTrack();
    track->SetKeyframeSequence(sequence);
    track->SetController(new m3g::AnimationController());
    track->SetProperty(property);
    object.AddAnimationTrack(track);
}

// A node whose clip "play" (start 0, duration 0) drives one target.
Ptr<m3g::Group> ClipHolder(m3g::Object3D* target, int property, m3g::KeyframeSequence* sequence)
{
    // The holder only carries the clip; the animated object is passed in as the target and need
    // not be a child of it.
    Ptr<m3g::Group> holder(new m3g::Group());
    auto clips = std::make_shared<m3g::AnimationGroup::AnimationMap>();
    m3g::Animation clip;
    clip.m_Flags = 0;
    clip.m_Start = 0;
    clip.m_Duration = 0;
    (*clips)[qf::Symbol("play")] = clip;
    holder->SetAnimationMap(clips);
    holder->AddAnimationTarget(target, property, sequence, 0);
    return holder;
}

// Says which concrete type stands behind an Object3D pointer, so that Read can cast it back.
enum class Kind { Group, Mesh, Submesh, Appearance };

// Builds a fresh object of the kind, so no case sees values left over by another.
Ptr<m3g::Object3D> Make(Kind kind)
{
    switch (kind) {
    case Kind::Group:
        return Ptr<m3g::Object3D>(new m3g::Group());
    case Kind::Mesh:
        return Ptr<m3g::Object3D>(new m3g::Mesh());
    case Kind::Submesh: {
        auto* submesh = new m3g::Submesh();
        // Six targets let the morph cases try samples that are shorter (1, 4), equal (6) and
        // longer (8) than the weights.
        submesh->SetMorphTargetCount(6);
        return Ptr<m3g::Object3D>(submesh);
    }
    case Kind::Appearance:
        return Ptr<m3g::Object3D>(new m3g::Appearance());
    }
    // Reached only for a value outside the enum; gives a null pointer.
    return {};
}

// The current values of a property, as many as the object reads.
std::vector<float> Read(Kind kind, const m3g::Object3D& object, int property)
{
    // Four floats hold the largest fixed-size value, a quaternion or an RGBA colour. A node
    // property without a branch below stays at zero.
    std::vector<float> out(4, 0.0f);
    if (kind == Kind::Group || kind == Kind::Mesh) {
        // The casts here are unchecked, so `kind` must be the one the object was made with.
        const auto& node = static_cast<const m3g::Node&>(object);
        if (property == m3g::TRANSLATION)
            node.GetTranslation(out.data());
        else if (property == m3g::SCALE)
            node.GetScale(out.data());
        else if (property == m3g::ORIENTATION)
            node.GetOrientationQuat(out.data());
        else if (property == m3g::COLOR) {
            // COLOR may be asked for only with Kind::Mesh, since a Group shares this branch but is
            // not a Mesh.
            const m3g::MeshExtensions& colour = static_cast<const m3g::Mesh&>(object).GetExtensions();
            out = {colour.m_Red, colour.m_Green, colour.m_Blue, colour.m_Alpha};
        }
    } else if (kind == Kind::Submesh) {
        const auto& submesh = static_cast<const m3g::Submesh&>(object);
        // Replaces the four zeros by as many weights as there are targets, six for objects from
        // Make.
        out.assign(submesh.GetMorphWeights(), submesh.GetMorphWeights() + submesh.GetMorphTargetCount());
    } else {
        const auto& appearance = static_cast<const m3g::Appearance&>(object);
        // For an appearance, a property other than COLOR is read as the texture offset, the only
        // other one the table uses.
        if (property == m3g::COLOR)
            appearance.GetColor(out.data());
        else
            appearance.GetUVOffsets(out[0], out[1]);
    }
    // Cuts off the unused tail: a translation keeps 3 of the 4 floats and a texture offset 2.
    out.resize(static_cast<size_t>(object.GetAnimationPropertyComponentCount(property)));
    return out;
}

TEST(AnimationPropertyComponents, OrientationTrackOverOneComponentLeavesTheRotation)
{
    // A track built in code with too short a sequence: nothing past the one
    // sample value is read, and part of a quaternion is not applied.
    Ptr<m3g::Group> group(new m3g::Group());
    // Starts from a rotation that is not the default, so both a reset and a partial overwrite
    // would change the quaternion.
    group->SetOrientation(90.0f, 0.0f, 0.0f, 1.0f);
    float before[4];
    group->GetOrientationQuat(before);
    AddTrack(*group, m3g::ORIENTATION, DistinctSequence(1));
    group->Animate(0);
    float after[4];
    group->GetOrientationQuat(after);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
}

TEST(AnimationPropertyComponents, ClipDrivesSixMorphWeights)
{
    Ptr<m3g::Submesh> submesh(new m3g::Submesh());
    // The target count is set first because it decides how many weights the submesh reads from a
    // sample.
    submesh->SetMorphTargetCount(6);
    Ptr<m3g::Group> holder = ClipHolder(submesh.get(), m3g::MORPH_WEIGHTS, DistinctSequence(6));
    // The last argument is the weight of the clip: at 0.5 the sample 10 to 15 arrives as 5, 5.5, 6
    // and so on up to 7.5.
    ASSERT_TRUE(holder->ApplyAnimation(qf::Symbol("play"), 0.0f, 0.5f));
    // The weights are checked only after the commit, the second half of applying a clip.
    holder->CommitAnimation();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(submesh->GetMorphWeights()[i], 0.5f * (10.0f + static_cast<float>(i))) << i;
}

TEST(AnimationPropertyComponents, SamplesApplyOnlyTheComponentsTheyHave)
{
    // One sequence length tried on one property of one kind of object.
    struct Case {
        const char* what;
        Kind kind;
        int property;
        int components; // of the sequence
        int applied;    // leading components that take the sample
    };
    // `applied` is the smaller of the sample length and the property size, so a translation takes
    // 3 of 4 values and six morph weights take 6 of 8. Orientation is the exception: it takes all
    // four values or none, hence 0 for lengths 1 and 3.
    const Case cases[] = {
        {"translation from 1", Kind::Group, m3g::TRANSLATION, 1, 1},
        {"translation from 3", Kind::Group, m3g::TRANSLATION, 3, 3},
        {"translation from 4", Kind::Group, m3g::TRANSLATION, 4, 3},
        {"scale from 2", Kind::Group, m3g::SCALE, 2, 2},
        {"orientation from 1", Kind::Group, m3g::ORIENTATION, 1, 0},
        {"orientation from 3", Kind::Group, m3g::ORIENTATION, 3, 0},
        {"orientation from 4", Kind::Group, m3g::ORIENTATION, 4, 4},
        {"mesh colour from 1", Kind::Mesh, m3g::COLOR, 1, 1},
        {"mesh colour from 3", Kind::Mesh, m3g::COLOR, 3, 3},
        {"mesh colour from 4", Kind::Mesh, m3g::COLOR, 4, 4},
        {"morph weights from 1", Kind::Submesh, m3g::MORPH_WEIGHTS, 1, 1},
        {"morph weights from 4", Kind::Submesh, m3g::MORPH_WEIGHTS, 4, 4},
        {"morph weights from 6", Kind::Submesh, m3g::MORPH_WEIGHTS, 6, 6},
        {"morph weights from 8", Kind::Submesh, m3g::MORPH_WEIGHTS, 8, 6},
        {"appearance colour from 2", Kind::Appearance, m3g::COLOR, 2, 2},
        {"appearance offset from 1", Kind::Appearance, m3g::Appearance::TEXCOORD_OFFSET, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case runs along both routes, which must agree on the components they apply.
        for (const bool throughClip : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (throughClip ? " through a clip" : " through a track"));
            Ptr<m3g::Object3D> object = Make(c.kind);
            // Taken before animating, to show that components past the end of the sample keep
            // their values.
            const std::vector<float> before = Read(c.kind, *object, c.property);
            if (throughClip) {
                // The holder lives only in this block, so the values compared below must have been
                // stored in the object itself.
                Ptr<m3g::Group> holder = ClipHolder(object.get(), c.property, DistinctSequence(c.components));
                ASSERT_TRUE(holder->ApplyAnimation(qf::Symbol("play"), 0.0f, 1.0f));
                holder->CommitAnimation();
            } else {
                AddTrack(*object, c.property, DistinctSequence(c.components));
                // Here a single call samples the track and commits, where the clip route takes
                // two.
                object->Animate(0);
            }
            const std::vector<float> after = Read(c.kind, *object, c.property);
            // Guards the indexing below, where `before` is read at the indices of `after`.
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < after.size(); ++i) {
                // For "scale from 2" this expects 10 and 11 in the first two components and the
                // old third one.
                if (static_cast<int>(i) < c.applied)
                    EXPECT_EQ(after[i], 10.0f + static_cast<float>(i)) << "component " << i;
                else
                    EXPECT_EQ(after[i], before[i]) << "component " << i << " keeps its value";
            }
        }
    }
}

TEST(AnimationPropertyComponents, EachClassReportsTheComponentsItReads)
{
    Ptr<m3g::Group> group(new m3g::Group());
    Ptr<m3g::Camera> camera(new m3g::Camera());
    Ptr<m3g::Mesh> mesh(new m3g::Mesh());
    Ptr<m3g::Submesh> plain(new m3g::Submesh());
    // Same class as `plain` but with targets, since the count for MORPH_WEIGHTS depends on the
    // object and not just on its class.
    Ptr<m3g::Submesh> morphed(new m3g::Submesh());
    morphed->SetMorphTargetCount(6);
    Ptr<m3g::Appearance> appearance(new m3g::Appearance());
    Ptr<m3g::Texture2D> texture(new m3g::Texture2D());
    Ptr<m3g::KeyframeSequence> sequence(new m3g::KeyframeSequence());

    // The object pointers are not counted; the Ptr variables above keep the objects alive while
    // the table is used.
    struct Case {
        const char* what;
        const m3g::Object3D* object;
        int property;
        int expected;
    };
    // An expected 0 means that the class does not read the property, even where the name seems to
    // fit, as with the camera's field of view. The last row uses a number that is no property at
    // all.
    const Case cases[] = {
        {"group translation", group.get(), m3g::TRANSLATION, 3},
        {"group scale", group.get(), m3g::SCALE, 3},
        {"group orientation", group.get(), m3g::ORIENTATION, 4},
        {"group alpha", group.get(), m3g::ALPHA, 1},
        {"group visibility", group.get(), m3g::VISIBILITY, 1},
        {"group colour", group.get(), m3g::COLOR, 0},
        {"group morph weights", group.get(), m3g::MORPH_WEIGHTS, 0},
        {"camera field of view", camera.get(), m3g::FIELD_OF_VIEW, 0},
        {"camera orientation", camera.get(), m3g::ORIENTATION, 4},
        {"mesh colour", mesh.get(), m3g::COLOR, 4},
        {"mesh visibility", mesh.get(), m3g::VISIBILITY, 1},
        {"mesh morph weights", mesh.get(), m3g::MORPH_WEIGHTS, 0},
        {"submesh without targets", plain.get(), m3g::MORPH_WEIGHTS, 0},
        {"submesh with six targets", morphed.get(), m3g::MORPH_WEIGHTS, 6},
        {"submesh visibility", morphed.get(), m3g::VISIBILITY, 1},
        {"submesh translation", morphed.get(), m3g::TRANSLATION, 0},
        {"appearance alpha", appearance.get(), m3g::ALPHA, 1},
        {"appearance colour", appearance.get(), m3g::COLOR, 4},
        {"appearance offset", appearance.get(), m3g::Appearance::TEXCOORD_OFFSET, 2},
        {"appearance angle", appearance.get(), m3g::Appearance::TEXCOORD_ANGLE, 1},
        {"appearance translation", appearance.get(), m3g::TRANSLATION, 0},
        {"texture translation", texture.get(), m3g::TRANSLATION, 3},
        {"texture alpha", texture.get(), m3g::ALPHA, 0},
        {"sequence", sequence.get(), m3g::TRANSLATION, 0},
        {"unknown property", group.get(), 9999, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->GetAnimationPropertyComponentCount(c.property), c.expected) << c.what;
}

} // namespace
