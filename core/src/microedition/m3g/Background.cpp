// Background state and its class identity.
#include "microedition/m3g/Background.h"

#include <new>

namespace m3g {

// Starts with colour 0 and both clears on, and supplies the class numbers; NewInstance returns
// null when memory runs out, because it allocates with nothrow.
Background::Background() : m_Color(0), m_ColorClearEnabled(true), m_DepthClearEnabled(true) {}

Background::~Background() = default;

Object3D* Background::NewInstance() const
{
    return new (std::nothrow) Background();
}

int Background::GetM3GUniqueClassID() const
{
    return 4;
}

int Background::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Background::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

} // namespace m3g
