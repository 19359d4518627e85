// Fog state and its class identity.
#include "microedition/m3g/Fog.h"

#include <new>

namespace m3g {

// Starts as linear fog from distance 0 to 1 with colour 0; SetLinear replaces the two distances
// but leaves the mode alone, so exponential fog stays exponential until SetMode.
Fog::Fog() : m_Mode(LINEAR), m_Density(1.0f), m_Near(0.0f), m_Far(1.0f), m_Color(0) {}

Fog::~Fog() = default;

Object3D* Fog::NewInstance() const
{
    return new (std::nothrow) Fog();
}

int Fog::GetM3GUniqueClassID() const
{
    return 7;
}

int Fog::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Fog::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void Fog::SetLinear(float nearDistance, float farDistance)
{
    m_Near = nearDistance;
    m_Far = farDistance;
}

} // namespace m3g
