// The constant colour of one draw.
#include "qf/renderer/DrawColour.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/MeshExtensions.h"

namespace m3g {

void ComputeDrawColour(const Appearance* appearance, const MeshExtensions* extensions, uint32_t defaultArgb,
                       float alpha, float rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = 1.0f;
    // This alpha lasts only when there is no appearance.
    rgba[3] = alpha;
    if (appearance != nullptr) {
        // GetColor overwrites all four channels, so `alpha` has to be multiplied in again
        // afterwards.
        appearance->GetColor(rgba);
        rgba[3] *= alpha * appearance->GetAlphaGain();
    }
    if (extensions != nullptr) {
        rgba[0] *= extensions->m_Red;
        rgba[1] *= extensions->m_Green;
        rgba[2] *= extensions->m_Blue;
        rgba[3] *= extensions->m_Alpha;
    }
    // Opaque white would multiply every channel by 1, so it is skipped. For 0x80FF0000 red is
    // kept, green and blue become 0 and alpha is scaled by 128 / 255, about 0.502.
    if (defaultArgb != 0xFFFFFFFFu) {
        rgba[0] *= static_cast<float>((defaultArgb >> 16) & 0xFFu) / 255.0f;
        rgba[1] *= static_cast<float>((defaultArgb >> 8) & 0xFFu) / 255.0f;
        rgba[2] *= static_cast<float>(defaultArgb & 0xFFu) / 255.0f;
        rgba[3] *= static_cast<float>(defaultArgb >> 24) / 255.0f;
    }
}

} // namespace m3g
