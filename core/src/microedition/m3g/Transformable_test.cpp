// Tests of placed objects: the composite T * R * S * M, when its cache goes
// stale, the per-frame animation sums and the quantised orientation of copies.
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Transformable.h"

#include "vectormath/VectormathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace Vectormath::Aos;
using m3g::Transform;
using vmtest::Near;

// The duplicate test casts its copy to this type, so NewInstance has to create a Placed and not
// some other transformable.
class Placed : public m3g::Transformable {
public:
    Object3D* NewInstance() const override { return new Placed(); }
    int GetM3GUniqueClassID() const override { return 251; }
};

// Reading goes through GetCompositeTransform, which rebuilds a stale composite. A call therefore
// also makes the cache valid, and the staleness test calls it for that effect alone, dropping the
// result.
Matrix4 Composite(const Placed& placed)
{
    Matrix4 m;
    placed.GetCompositeTransform(m);
    return m;
}

TEST(Transformable, CompositeIsTranslationRotationScaleThenM)
{
    // A rotation times a translation does not commute with the other factors, so M multiplied in
    // at the wrong place shows up in the result.
    const Matrix4 m = Matrix4::rotationX(0.4f) * Matrix4::translation(Vector3(0.0f, 1.0f, 0.0f));
    struct Case {
        const char* what;
        std::function<void(Placed&)> setUp;
        Matrix4 expected;
    };
    const Case cases[] = {
        {"new", [](Placed&) {}, Matrix4::identity()},
        {"translation and uniform scale",
         [](Placed& p) {
             // T stands left of S, so the scale does not touch the translation: the last column is
             // (1, 2, 3), where S * T would give (2, 4, 6).
             p.SetTranslation(1.0f, 2.0f, 3.0f);
             p.SetScale(2.0f, 2.0f, 2.0f);
         },
         Matrix4(Vector4(2, 0, 0, 0), Vector4(0, 2, 0, 0), Vector4(0, 0, 2, 0), Vector4(1, 2, 3, 1))},
        {"every component",
         [m](Placed& p) {
             // A quarter turn with unequal scales tells R * S from S * R. The x axis is scaled to
             // (2, 0, 0) and then turned to (0, 2, 0); in the other order it would end as (0, 1,
             // 0).
             p.SetTranslation(1.0f, 0.0f, -2.0f);
             p.SetOrientation(90.0f, 0.0f, 0.0f, 1.0f);
             p.SetScale(2.0f, 1.0f, 3.0f);
             p.SetTransformTo(m);
         },
         Matrix4::translation(Vector3(1.0f, 0.0f, -2.0f)) * Matrix4::rotationZ(vmtest::Radians(90.0f)) *
             Matrix4::scale(Vector3(2.0f, 1.0f, 3.0f)) * m},
        {"M dropped again",
         [m](Placed& p) {
             p.SetScale(2.0f, 1.0f, 3.0f);
             p.SetTransformTo(m);
             // Null has to remove the M set just before, leaving the scale alone in the composite.
             p.SetTransform(nullptr);
         },
         Matrix4::scale(Vector3(2.0f, 1.0f, 3.0f))},
        {"translated twice",
         [](Placed& p) {
             p.Translate(1.0f, 1.0f, 0.0f);
             p.Translate(0.5f, 0.0f, 0.0f);
         },
         Matrix4::translation(Vector3(1.5f, 1.0f, 0.0f))},
    };
    for (const Case& c : cases) {
        Placed placed;
        c.setUp(placed);
        EXPECT_TRUE(Near(Composite(placed), c.expected)) << c.what;
        // The first read has already rebuilt the composite, so this overload and the cumulative
        // one below are checked against the cached matrix.
        Transform viaObject;
        placed.GetCompositeTransform(&viaObject);
        EXPECT_TRUE(Near(viaObject.GetMatrix(), c.expected)) << c.what;
        // The starting matrix must stay on the left. With the scale (2, 1, 3) of the fourth case
        // the z offset remains 9, while C * out would make it 27.
        Transform cumulative(Matrix4::translation(Vector3(0.0f, 0.0f, 9.0f)));
        placed.GetCompositeTransformCumulative(&cumulative);
        EXPECT_TRUE(Near(cumulative.GetMatrix(), Matrix4::translation(Vector3(0.0f, 0.0f, 9.0f)) * c.expected))
            << c.what;
    }
}

TEST(Transformable, OnlyEffectiveChangesMakeTheCacheStale)
{
    Transform matrix;
    struct Case {
        const char* what;
        std::function<void(Placed&)> change;
        bool staysValid;
    };
    // Translation, scale and orientation are compared with the stored values: an angle of 0 about
    // x gives the identity quaternion already held, so the cache survives. SetTransform makes it
    // stale even when the composite comes out the same, as with an identity matrix or with null
    // where no M was set.
    const Case cases[] = {
        {"same translation", [](Placed& p) { p.SetTranslation(1.0f, 2.0f, 3.0f); }, true},
        {"other translation", [](Placed& p) { p.SetTranslation(1.0f, 2.0f, 4.0f); }, false},
        {"translate by nothing", [](Placed& p) { p.Translate(0.0f, 0.0f, 0.0f); }, true},
        {"same scale", [](Placed& p) { p.SetScale(1.0f, 1.0f, 1.0f); }, true},
        {"other scale", [](Placed& p) { p.SetScale(1.0f, 1.0f, 2.0f); }, false},
        {"same orientation", [](Placed& p) { p.SetOrientation(Quat::identity()); }, true},
        {"zero angle", [](Placed& p) { p.SetOrientation(0.0f, 1.0f, 0.0f, 0.0f); }, true},
        {"other orientation", [](Placed& p) { p.SetOrientation(10.0f, 1.0f, 0.0f, 0.0f); }, false},
        {"identity matrix", [&matrix](Placed& p) { p.SetTransform(&matrix); }, false},
        {"no matrix", [](Placed& p) { p.SetTransform(nullptr); }, false},
    };
    for (const Case& c : cases) {
        Placed placed;
        placed.SetTranslation(1.0f, 2.0f, 3.0f);
        EXPECT_FALSE(placed.IsCompositeTransformValid()) << c.what;
        // Rebuilds the composite so that the change under test starts from a valid cache; without
        // this the flag would be false whatever the change did.
        Composite(placed);
        ASSERT_TRUE(placed.IsCompositeTransformValid()) << c.what;
        c.change(placed);
        EXPECT_EQ(placed.IsCompositeTransformValid(), c.staysValid) << c.what;
    }
}

TEST(Transformable, ComponentsReadBackAsStored)
{
    Placed placed;
    // The axis has length 2 and is used as given: z becomes 2 * sin 45 = 1.414 and w is cos 45 =
    // 0.707. A normalised axis would give 0.707 for z.
    placed.SetOrientation(90.0f, 0.0f, 0.0f, 2.0f);
    float q[4];
    placed.GetOrientationQuat(q);
    const float s45 = std::sin(vmtest::Radians(45.0f));
    EXPECT_TRUE(Near(Quat(q[0], q[1], q[2], q[3]), Quat(0.0f, 0.0f, 2.0f * s45, s45))) << "not normalised";

    Transform m;
    placed.GetTransform(&m);
    EXPECT_TRUE(Near(m.GetMatrix(), Matrix4::identity()));
    Transform given(Matrix4::translation(Vector3(4.0f, 0.0f, 0.0f)));
    placed.SetTransform(&given);
    // Altering the caller's matrix after handing it over would show as a scale of 3 if M still
    // referred to it.
    given.PostScale(3.0f, 3.0f, 3.0f);
    placed.GetTransform(&m);
    EXPECT_TRUE(Near(m.GetMatrix(), Matrix4::translation(Vector3(4.0f, 0.0f, 0.0f)))) << "M is a copy";

    placed.SetTranslation(7.0f, 8.0f, 9.0f);
    EXPECT_EQ(placed.GetXTranslation(), 7.0f);
    EXPECT_EQ(placed.GetYTranslation(), 8.0f);
    EXPECT_EQ(placed.GetZTranslation(), 9.0f);
}

TEST(Transformable, AnimationSumsCommitOncePerFrame)
{
    Placed placed;
    // A scale other than the default makes it visible if a frame without scale samples were to
    // overwrite it.
    placed.SetScale(5.0f, 5.0f, 5.0f);
    const float half[3] = {1.0f, 2.0f, 3.0f};
    placed.UpdateAnimationProperty(m3g::TRANSLATION, half, 3);
    placed.UpdateAnimationProperty(m3g::TRANSLATION, half, 3);
    // A property that is not part of the placement must leave the sums alone; added to the
    // translation, it would make x 3 instead of 2.
    placed.UpdateAnimationProperty(m3g::ALPHA, half, 3);
    placed.PostAnimate(0);

    float t[3], s[3];
    placed.GetTranslation(t);
    placed.GetScale(s);
    EXPECT_EQ(t[0], 2.0f);
    EXPECT_EQ(t[2], 6.0f);
    EXPECT_EQ(s[0], 5.0f) << "a frame without scale samples keeps the scale";

    // The sums were cleared: the next frame starts from nothing.
    placed.UpdateAnimationProperty(m3g::TRANSLATION, half, 3);
    // Had the sum of the last frame survived, x would be 2 + 1 = 3.
    placed.PostAnimate(0);
    placed.GetTranslation(t);
    EXPECT_EQ(t[0], 1.0f);

    // Opposite quaternions name one rotation and reinforce each other.
    const float q[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    // Added plainly, the two samples would cancel to zero. The second is flipped to the side of
    // the first, giving (0, 1.2, 0, 1.6), which is stored at length 2 without normalising.
    const float minusQ[4] = {-0.0f, -0.6f, -0.0f, -0.8f};
    placed.UpdateAnimationProperty(m3g::ORIENTATION, q, 4);
    placed.UpdateAnimationProperty(m3g::ORIENTATION, minusQ, 4);
    placed.PostAnimate(0);
    float o[4];
    placed.GetOrientationQuat(o);
    EXPECT_TRUE(Near(Quat(o[0], o[1], o[2], o[3]), Quat(0.0f, 1.2f, 0.0f, 1.6f)));

    // A zero orientation sum is not applied.
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    placed.UpdateAnimationProperty(m3g::ORIENTATION, zero, 4);
    placed.PostAnimate(0);
    placed.GetOrientationQuat(o);
    EXPECT_EQ(o[3], 1.6f);
}

TEST(Transformable, DuplicateQuantisesTheOrientation)
{
    Placed source;
    // Completes a unit quaternion: 0.01 + 0.04 + 0.09 = 0.14 is taken by x, y and z.
    const float w = std::sqrt(1.0f - 0.14f);
    source.SetOrientation(Quat(0.1f, 0.2f, 0.3f, w));
    source.SetTranslation(1.0f, 2.0f, 3.0f);
    source.SetScale(1.0f, 2.0f, 1.0f);
    Transform m(Matrix4::rotationY(0.5f));
    source.SetTransform(&m);

    midp::ReferenceCountedPointer<Placed> copy(static_cast<Placed*>(source.Duplicate()));
    float q[4];
    copy->GetOrientationQuat(q);
    // Truncated toward zero to multiples of 2^-16, then scaled to unit length.
    const float steps[4] = {6553.0f, 13107.0f, 19660.0f, std::trunc(w * 65536.0f)};
    const float length = std::sqrt(steps[0] * steps[0] + steps[1] * steps[1] + steps[2] * steps[2] +
                                   steps[3] * steps[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(q[i], steps[i] / length, 1e-6f) << i;
    EXPECT_NE(q[0], 0.1f);

    // Held by value, so it keeps the source's placement from before its M is replaced below. The
    // comparisons allow 1e-4 because the copy's orientation is off by up to a quantisation step.
    Matrix4 sourceComposite = Composite(source);
    EXPECT_TRUE(Near(Composite(*copy), sourceComposite, 1e-4f));
    // M was copied, not shared.
    m.PostScale(2.0f, 2.0f, 2.0f);
    source.SetTransform(&m);
    EXPECT_TRUE(Near(Composite(*copy), sourceComposite, 1e-4f));
}

} // namespace
