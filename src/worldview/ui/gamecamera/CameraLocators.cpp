// Finding an animated camera scene's locators and reading them.
#include "worldview/ui/gamecamera/CameraLocators.h"

#include "world/model/MeshUtil.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "symbols/SymbolConstants.h"

namespace qf::app::gamecamera {

namespace {

::m3g::Node* FindCameraLocator(::m3g::Node* root, const MeshUtil::GroupLocatorMap& named, const Symbol& symbol)
{
    // The name is tried first, and the user id is only a fallback. A node found by name therefore
    // wins over another that merely carries the number.
    const auto found = named.find(symbol);
    if (found != named.end())
        return found->second;
    // Scenes made in code may number the node without naming it.
    return root->FindNode(int(symbol));
}

Vectormath::Aos::Point3 CameraLocatorTranslation(const ::m3g::Node* node)
{
    // A missing node gives the same value as a node standing at the origin, so a caller that must
    // tell them apart has to ask IsComplete.
    if (!node)
        return Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f);
    return Vectormath::Aos::Point3(node->GetXTranslation(), node->GetYTranslation(), node->GetZTranslation());
}

} // namespace

void CameraLocators::Locate(::m3g::Node* root)
{
    // Clearing comes before the null check, so locating under a null root also drops the nodes of
    // the previous scene.
    Clear();
    if (!root)
        return;
    const MeshUtil::GroupLocatorMap named = MeshUtil::GetGroupLocators(root);
    m_Eye = FindCameraLocator(root, named, Symbol(USERID_CAMERA_STATIC_POSITION));
    m_Aim = FindCameraLocator(root, named, Symbol(USERID_CAMERA_STATIC_AIM));
    m_Fov = FindCameraLocator(root, named, Symbol(USERID_NODE_CAMERA_FOV));
}

void CameraLocators::Clear()
{
    m_Eye = m_Aim = m_Fov = nullptr;
}

Vectormath::Aos::Point3 CameraLocators::GetEye() const
{
    return CameraLocatorTranslation(m_Eye.get());
}

Vectormath::Aos::Point3 CameraLocators::GetAim() const
{
    return CameraLocatorTranslation(m_Aim.get());
}

float CameraLocators::GetFieldOfView(float aspect) const
{
    // The aspect is a divisor, hence the check for zero.
    if (!m_Fov || aspect == 0.0f)
        return 0.0f;
    float scale[3] = {0.0f, 0.0f, 0.0f};
    m_Fov->GetScale(scale);
    // An x scale of 80 at an aspect of 1.6 gives 50 degrees.
    return scale[0] / aspect;
}

} // namespace qf::app::gamecamera
