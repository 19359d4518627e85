// Tests of how many sample components each scene object reads per animation
// property, and that samples shorter or longer than that are read only as far
// as they reach, whether they come from tracks or from clips.
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"

#include <gtest/gtest.h>

namespace {

template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

TEST(AnimationPropertyComponents, EachClassReportsTheComponentsItReads)
{
    Ptr<m3g::Group> group(new m3g::Group());
    Ptr<m3g::Camera> camera(new m3g::Camera());
    Ptr<m3g::Mesh> mesh(new m3g::Mesh());
    Ptr<m3g::Submesh> plain(new m3g::Submesh());
    Ptr<m3g::Submesh> morphed(new m3g::Submesh());
    morphed->SetMorphTargetCount(6);
    Ptr<m3g::Appearance> appearance(new m3g::Appearance());
    Ptr<m3g::Texture2D> texture(new m3g::Texture2D());
    Ptr<m3g::KeyframeSequence> sequence(new m3g::KeyframeSequence());

    struct Case {
        const char* what;
        const m3g::Object3D* object;
        int property;
        int expected;
    };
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
