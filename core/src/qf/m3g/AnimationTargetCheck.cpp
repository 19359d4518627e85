// The sample widths the scene classes read in their animation updates:
// transforms read three or four values, colours four, single values one,
// and a submesh one weight per morph target.
#include "qf/m3g/AnimationTargetCheck.h"

#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Transformable.h"

#include <algorithm>

namespace qf {
namespace m3g {

namespace {

using ::m3g::m3g_cast;

constexpr int kTranslationValues = 3;
// Scale is always read as three values, one per axis.
constexpr int kScaleValues = 3;
constexpr int kOrientationValues = 4;
constexpr int kColorValues = 4;
constexpr int kTexCoordOffsetValues = 2;
constexpr int kSingleValue = 1;

int TransformableCount(int property)
{
    switch (property) {
    case ::m3g::TRANSLATION: return kTranslationValues;
    case ::m3g::SCALE: return kScaleValues;
    case ::m3g::ORIENTATION: return kOrientationValues;
    default: return 0;
    }
}

int NodeCount(int property)
{
    if (property == ::m3g::ALPHA || property == ::m3g::VISIBILITY)
        return kSingleValue;
    return TransformableCount(property);
}

} // namespace

int AnimationPropertyComponentCount(const ::m3g::Object3D& object, int property)
{
    if (const ::m3g::Submesh* submesh = m3g_cast<::m3g::Submesh>(&object)) {
        if (property == ::m3g::MORPH_WEIGHTS)
            return std::max(submesh->GetMorphTargetCount(), 0);
        return property == ::m3g::VISIBILITY ? kSingleValue : 0;
    }
    if (m3g_cast<::m3g::Appearance>(&object)) {
        switch (property) {
        case ::m3g::ALPHA: return kSingleValue;
        case ::m3g::COLOR: return kColorValues;
        case ::m3g::Appearance::TEXCOORD_OFFSET: return kTexCoordOffsetValues;
        case ::m3g::Appearance::TEXCOORD_ANGLE: return kSingleValue;
        default: return 0;
        }
    }
    if (m3g_cast<::m3g::Mesh>(&object))
        return property == ::m3g::COLOR ? kColorValues : NodeCount(property);
    if (m3g_cast<::m3g::Node>(&object))
        return NodeCount(property);
    if (m3g_cast<::m3g::Transformable>(&object))
        return TransformableCount(property);
    return 0;
}

bool SequenceFeedsProperty(const ::m3g::Object3D& object, int property, const ::m3g::KeyframeSequence* sequence)
{
    if (!sequence)
        return true;
    return sequence->GetComponentCount() >= AnimationPropertyComponentCount(object, property);
}

} // namespace m3g
} // namespace qf
