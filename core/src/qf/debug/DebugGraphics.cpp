// The debug line batch's box: eight corners joined by twelve edges.
#include "qf/debug/DebugGraphics.h"

#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

namespace qf {
namespace debug {

template <typename T>
void DebugGraphics::DrawAABB(const T& minimum, const T& maximum, const Color& colour)
{
    using Vectormath::Aos::Vector4;
    const float x[2] = {minimum.getX(), maximum.getX()};
    const float y[2] = {minimum.getY(), maximum.getY()};
    const float z[2] = {minimum.getZ(), maximum.getZ()};
    // Corners 0 to 3 go round the low-z face (x, then y), 4 to 7 the same
    // round the high-z face.
    const int cornerX[4] = {0, 1, 1, 0};
    const int cornerY[4] = {0, 0, 1, 1};
    Vector4 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector4(x[cornerX[i % 4]], y[cornerY[i % 4]], z[i / 4], 1.0f);
    for (int i = 0; i < 4; ++i) {
        const int previous = (i + 3) % 4;
        m_Lines.push_back(Line{corners[previous], corners[i], colour, 0});
        m_Lines.push_back(Line{corners[previous + 4], corners[i + 4], colour, 0});
        m_Lines.push_back(Line{corners[i], corners[i + 4], colour, 0});
    }
}

template void DebugGraphics::DrawAABB<Vectormath::Aos::Vector3>(const Vectormath::Aos::Vector3&,
                                                                const Vectormath::Aos::Vector3&, const Color&);
template void DebugGraphics::DrawAABB<Vectormath::Aos::Point3>(const Vectormath::Aos::Point3&,
                                                               const Vectormath::Aos::Point3&, const Color&);

} // namespace debug
} // namespace qf
