// The base of every placed object (nodes, and textures as their texture
// matrix): translation T, orientation R, scale S and an optional free matrix
// M, combined into the composite C = T * R * S * M, cached until a component
// changes. Animated values accumulate per frame and are committed by PostAnimate.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/Transform.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"

#include <cstdint>

namespace m3g {

class Transformable : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x11;
    static constexpr int s_M3GCastMask = 0x1F;

    Transformable();
    ~Transformable() override;

    void UpdateAnimationProperty(int property, const float* values, int count) override;
    void PostAnimate(int time) override;
    // Translation and scale read 3 components, orientation 4.
    int GetAnimationPropertyComponentCount(int property) const override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    void SetTranslation(float x, float y, float z);
    // Adds to the translation.
    void Translate(float x, float y, float z);
    void GetTranslation(float* xyz) const;
    float GetXTranslation() const { return m_Translation[0]; }
    float GetYTranslation() const { return m_Translation[1]; }
    float GetZTranslation() const { return m_Translation[2]; }

    void SetScale(float x, float y, float z);
    void GetScale(float* xyz) const;

    // An angle in degrees about an axis (not normalised).
    void SetOrientation(float degrees, float axisX, float axisY, float axisZ);
    void SetOrientation(const Vectormath::Aos::Quat& orientation);
    // Writes x, y, z, w.
    void GetOrientationQuat(float* xyzw) const;

    // Null drops M; otherwise M becomes a copy of the given matrix.
    void SetTransform(const Transform* transform);
    void SetTransformTo(const Vectormath::Aos::Matrix4& matrix);
    // M, or the identity when there is none.
    void GetTransform(Transform* out) const;

    void GetCompositeTransform(Transform* out) const;
    void GetCompositeTransform(Vectormath::Aos::Matrix4& out) const;
    // out <- out * C.
    void GetCompositeTransformCumulative(Transform* out) const;

    // The world transform that nodes compute on request.
    Transform* GetWorldTransform() { return &m_WorldTransform; }
    const Transform* GetWorldTransform() const { return &m_WorldTransform; }

    // False after an effective change until the next reader rebuilds the composite.
    bool IsCompositeTransformValid() const { return m_CompositeValid; }

    void ClearAnimationAccumulators();
    // Rebuilds the composite when stale, from the components that are not identity.
    void UpdateCachedTransform() const;

private:
    float m_Translation[3];
    float m_Scale[3];
    Vectormath::Aos::Quat m_Orientation;

    float m_TranslationSum[3];
    float m_ScaleSum[3];
    Vectormath::Aos::Quat m_OrientationSum;
    // How many leading components of translation and scale a sample reached
    // since the last commit (0 to 3); the others keep their values.
    uint8_t m_TranslationAnimatedCount;
    uint8_t m_ScaleAnimatedCount;
    bool m_OrientationAnimated;

    midp::ReferenceCountedPointer<Transform> m_M;
    mutable Transform m_Composite;
    mutable bool m_CompositeValid;
    Transform m_WorldTransform;
};

} // namespace m3g
