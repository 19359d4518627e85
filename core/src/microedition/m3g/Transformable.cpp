// Components, the cached composite transform and the per-frame animation
// sums of placed objects.
#include "microedition/m3g/Transformable.h"

#include "microedition/m3g/AnimationProperty.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace m3g {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector4;

// The sums start at zero, scale included, because PostAnimate stores a sum in place of the
// component rather than multiplying by it. The composite starts invalid, so the first read builds
// it.
Transformable::Transformable()
    : m_Translation{0.0f, 0.0f, 0.0f},
      m_Scale{1.0f, 1.0f, 1.0f},
      m_Orientation(Quat::identity()),
      m_TranslationSum{0.0f, 0.0f, 0.0f},
      m_ScaleSum{0.0f, 0.0f, 0.0f},
      m_OrientationSum(0.0f, 0.0f, 0.0f, 0.0f),
      m_TranslationAnimatedCount(0),
      m_ScaleAnimatedCount(0),
      m_OrientationAnimated(false),
      m_CompositeValid(false)
{
}

Transformable::~Transformable() = default;

int Transformable::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Transformable::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void Transformable::SetTranslation(float x, float y, float z)
{
    // Setting the same values again keeps the cached composite, which spares a rebuild. Any real
    // change must clear the flag, or readers would go on seeing the old matrix.
    if (m_Translation[0] == x && m_Translation[1] == y && m_Translation[2] == z)
        return;
    m_Translation[0] = x;
    m_Translation[1] = y;
    m_Translation[2] = z;
    m_CompositeValid = false;
}

void Transformable::Translate(float x, float y, float z)
{
    if (x == 0.0f && y == 0.0f && z == 0.0f)
        return;
    // Goes through the setter so that the cache is invalidated in one place.
    SetTranslation(m_Translation[0] + x, m_Translation[1] + y, m_Translation[2] + z);
}

void Transformable::GetTranslation(float* xyz) const
{
    xyz[0] = m_Translation[0];
    xyz[1] = m_Translation[1];
    xyz[2] = m_Translation[2];
}

void Transformable::SetScale(float x, float y, float z)
{
    if (m_Scale[0] == x && m_Scale[1] == y && m_Scale[2] == z)
        return;
    m_Scale[0] = x;
    m_Scale[1] = y;
    m_Scale[2] = z;
    m_CompositeValid = false;
}

void Transformable::GetScale(float* xyz) const
{
    xyz[0] = m_Scale[0];
    xyz[1] = m_Scale[1];
    xyz[2] = m_Scale[2];
}

void Transformable::SetOrientation(float degrees, float axisX, float axisY, float axisZ)
{
    float q[4];
    // The axis is not normalised, so an axis of length 2 stores a quaternion that is not of unit
    // length, and the composite is built from it as it stands.
    Transform::AngleAxisToQuat(degrees, axisX, axisY, axisZ, q);
    SetOrientation(Quat(q[0], q[1], q[2], q[3]));
}

void Transformable::SetOrientation(const Quat& orientation)
{
    // Compared component by component, so q and -q count as different although they describe the
    // same rotation; the only cost is a rebuild.
    if (m_Orientation.getX() == orientation.getX() && m_Orientation.getY() == orientation.getY() &&
        m_Orientation.getZ() == orientation.getZ() && m_Orientation.getW() == orientation.getW())
        return;
    m_Orientation = orientation;
    m_CompositeValid = false;
}

void Transformable::GetOrientationQuat(float* xyzw) const
{
    for (int i = 0; i < 4; ++i)
        xyzw[i] = m_Orientation[i];
}

void Transformable::SetTransform(const Transform* transform)
{
    if (!transform) {
        // Dropping the matrix makes it act as the identity, so the composite becomes T * R * S
        // alone.
        m_M = nullptr;
    } else {
        // SetTransformTo clears the valid flag itself, so this branch can return early.
        SetTransformTo(transform->GetMatrix());
        return;
    }
    m_CompositeValid = false;
}

void Transformable::SetTransformTo(const Matrix4& matrix)
{
    // The matrix is copied into a Transform this object owns, so later changes to the caller's
    // matrix do not show here. If the allocation yields null, m_M stays null and is read as the
    // identity.
    if (!m_M)
        m_M = new (std::nothrow) Transform(matrix);
    else
        m_M->SetMatrix(matrix);
    m_CompositeValid = false;
}

void Transformable::GetTransform(Transform* out) const
{
    if (m_M)
        out->SetMatrix(m_M->GetMatrix());
    else
        out->SetIdentity();
}

// Builds the composite on demand: setters only clear the flag, and every composite getter calls
// this first. It is const because it changes nothing but the cache.
void Transformable::UpdateCachedTransform() const
{
    if (m_CompositeValid)
        return;
    // T * R * S written out at once, as the world pass reads it for every
    // node each frame: the rotation matrix of the quaternion with its columns
    // scaled by S, and T's translation as the last column. An identity
    // orientation needs no rotation matrix; scaling by 1 changes nothing.
    Vector4 column0 = Vector4::xAxis();
    Vector4 column1 = Vector4::yAxis();
    Vector4 column2 = Vector4::zAxis();
    const float x = m_Orientation.getX(), y = m_Orientation.getY(), z = m_Orientation.getZ(),
                w = m_Orientation.getW();
    // A zero quaternion enters this branch too, since its w is not 1; every product is then 0 and
    // the columns come out as the identity.
    if (x != 0.0f || y != 0.0f || z != 0.0f || w != 1.0f) {
        // The rotation of the quaternion as given (not normalised).
        const float x2 = x + x, y2 = y + y, z2 = z + z;
        // Each product already includes the factor 2. For z = w = 0.7071, zz and wz are both 1, so
        // column0 is (0, 1, 0) and column1 is (-1, 0, 0): 90 degrees about z.
        const float xx = x * x2, yy = y * y2, zz = z * z2;
        const float xy = x * y2, xz = x * z2, yz = y * z2;
        const float wx = w * x2, wy = w * y2, wz = w * z2;
        column0 = Vector4(1.0f - yy - zz, xy + wz, xz - wy, 0.0f);
        column1 = Vector4(xy - wz, 1.0f - xx - zz, yz + wx, 0.0f);
        column2 = Vector4(xz + wy, yz - wx, 1.0f - xx - yy, 0.0f);
    }
    // Scaling whole columns equals R * S, so a point is scaled along its own axes before it is
    // rotated.
    const Matrix4 composite(column0 * m_Scale[0], column1 * m_Scale[1], column2 * m_Scale[2],
                            Vector4(m_Translation[0], m_Translation[1], m_Translation[2], 1.0f));
    // Multiplied on the right, so m_M acts on a point first, before scale, rotation and
    // translation.
    if (m_M)
        m_Composite.SetMatrix(composite * m_M->GetMatrix());
    else
        m_Composite.SetMatrix(composite);
    m_CompositeValid = true;
}

void Transformable::GetCompositeTransform(Transform* out) const
{
    UpdateCachedTransform();
    out->SetMatrix(m_Composite.GetMatrix());
}

void Transformable::GetCompositeTransform(Matrix4& out) const
{
    UpdateCachedTransform();
    out = m_Composite.GetMatrix();
}

void Transformable::GetCompositeTransformCumulative(Transform* out) const
{
    UpdateCachedTransform();
    // Multiplies onto what `out` already holds instead of replacing it, so the caller must start
    // with a meaningful matrix, such as the identity or the transform of a parent.
    out->PostMultiply(&m_Composite);
}

void Transformable::ClearAnimationAccumulators()
{
    for (int i = 0; i < 3; ++i) {
        m_TranslationSum[i] = 0.0f;
        m_ScaleSum[i] = 0.0f;
    }
    m_OrientationSum = Quat(0.0f, 0.0f, 0.0f, 0.0f);
    m_TranslationAnimatedCount = 0;
    m_ScaleAnimatedCount = 0;
    m_OrientationAnimated = false;
}

namespace {

// Adds the leading components a sample has (at most three) to a sum and
// widens the count of components reached since the last commit.
void AccumulateComponents(float (&sum)[3], uint8_t& animatedCount, const float* values, int count)
{
    // Extra values are ignored, and a short sample adds only to the components it has.
    const int n = std::min(count, 3);
    for (int i = 0; i < n; ++i)
        sum[i] += values[i];
    // The count never shrinks before the next clear: a sample of three followed by one of a single
    // value leaves it at 3.
    animatedCount = static_cast<uint8_t>(std::max<int>(animatedCount, n));
}

} // namespace

void Transformable::UpdateAnimationProperty(int property, const float* values, int count)
{
    Object3D::UpdateAnimationProperty(property, values, count);
    // The base class has already seen the sample at this point; an empty one adds nothing to the
    // sums.
    if (!values || count <= 0)
        return;
    switch (property) {
    case TRANSLATION:
        AccumulateComponents(m_TranslationSum, m_TranslationAnimatedCount, values, count);
        break;
    case SCALE:
        AccumulateComponents(m_ScaleSum, m_ScaleAnimatedCount, values, count);
        break;
    case ORIENTATION: {
        // Part of a quaternion is no rotation at all.
        if (count < 4)
            break;
        // Samples are kept in one hemisphere, so q and -q reinforce each
        // other instead of cancelling.
        float dot = 0.0f;
        // The first sample meets a zero sum, so the dot product is 0 and it is added unchanged.
        // Later, a sum of (0, 0, 0, 1) and a sample of (0, 0, 0, -1) give -1, so the sample is
        // flipped and the sum becomes (0, 0, 0, 2).
        for (int i = 0; i < 4; ++i)
            dot += values[i] * m_OrientationSum[i];
        const float sign = dot >= 0.0f ? 1.0f : -1.0f;
        for (int i = 0; i < 4; ++i)
            m_OrientationSum[i] += sign * values[i];
        m_OrientationAnimated = true;
        break;
    }
    default:
        break;
    }
}

// These sizes match what UpdateAnimationProperty uses: up to three values for translation and
// scale, and four for an orientation, which ignores shorter samples.
int Transformable::GetAnimationPropertyComponentCount(int property) const
{
    switch (property) {
    case TRANSLATION:
    case SCALE:
        return 3;
    case ORIENTATION:
        return 4;
    default:
        return Object3D::GetAnimationPropertyComponentCount(property);
    }
}

// Commits the sums gathered since the last clear. It goes through the setters, so an animation
// that ends on the current values leaves the cached composite valid.
void Transformable::PostAnimate(int time)
{
    Object3D::PostAnimate(time);
    if (m_TranslationAnimatedCount > 0) {
        // Starting from the current values keeps the components that no sample reached: with (5,
        // 6, 7) and a single summed value of 2, the result is (2, 6, 7).
        float translation[3] = {m_Translation[0], m_Translation[1], m_Translation[2]};
        std::copy_n(m_TranslationSum, m_TranslationAnimatedCount, translation);
        SetTranslation(translation[0], translation[1], translation[2]);
    }
    if (m_ScaleAnimatedCount > 0) {
        float scale[3] = {m_Scale[0], m_Scale[1], m_Scale[2]};
        std::copy_n(m_ScaleSum, m_ScaleAnimatedCount, scale);
        SetScale(scale[0], scale[1], scale[2]);
    }
    if (m_OrientationAnimated) {
        float lengthSquared = 0.0f;
        for (int i = 0; i < 4; ++i)
            lengthSquared += m_OrientationSum[i] * m_OrientationSum[i];
        // A sum of zero length names no rotation, so the current orientation is kept.
        if (lengthSquared != 0.0f)
            SetOrientation(m_OrientationSum);
    }
    // Must come after the commits; otherwise this frame's sums would be added to the next frame's
    // samples.
    ClearAnimationAccumulators();
}

void Transformable::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    Transformable* target = static_cast<Transformable*>(copy);
    // The setters also invalidate the target's composite. The cached matrix and the running
    // animation sums are not copied.
    target->SetTranslation(m_Translation[0], m_Translation[1], m_Translation[2]);
    target->SetScale(m_Scale[0], m_Scale[1], m_Scale[2]);
    // Quantised to steps of 1/65536 and renormalised to unit length; a
    // quaternion that quantises to zero stays zero (the identity rotation).
    Quat quantised;
    float lengthSquared = 0.0f;
    for (int i = 0; i < 4; ++i) {
        // Truncation goes toward zero: 0.00001 * 65536 is 0.655, which becomes 0. The copy's
        // orientation can therefore differ slightly from the source's.
        quantised[i] = std::trunc(m_Orientation[i] * 65536.0f) * (1.0f / 65536.0f);
        lengthSquared += quantised[i] * quantised[i];
    }
    // Guards the division, as all four components may have been truncated to 0.
    if (lengthSquared > 0.0f)
        quantised /= std::sqrt(lengthSquared);
    target->SetOrientation(quantised);
    // Copies the matrix into the target's own Transform, so the two objects can change
    // independently; null clears the target's matrix.
    target->SetTransform(m_M);
}

} // namespace m3g
