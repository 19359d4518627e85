// The marker gem over the player's Zeb or the car it drives.
#include "worldview/ui/Moodgem.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"
#include "symbols/ZebSymbol.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldview/ui/IWorldspaceScene.h"

#include <new>

namespace qf::app {

Moodgem::Moodgem(::m3g::Group* parent, const CString& modelName) : m_Model(new (std::nothrow) Model())
{
    if (!m_Model)
        return;
    m_Model->AssembleObject(modelName, CString(), Symbol(), false, false);
    if (AnimPlayer3D* player = m_Model->GetAnimPlayer())
        player->StartAnim(Symbol(ANIM_SPIN), AnimPlayer3D::OPTION_LOOP);
    m_Node = midp::ReferenceCountedPointer<::m3g::Node>(m_Model->GetNode());
    if (!m_Node)
        return;
    m_Node->SetRenderingEnable(m_Visible && m_Enabled);
    // The renderer draws people and cars from their own transforms, not
    // through their model groups: only the world's root puts the gem where
    // the player sees the Zeb.
    IWorldspaceScene* scene = IWorldspaceScene::Get();
    if (scene && scene->AddWorldNode(m_Node.get()))
        return;
    if (parent)
        parent->AddChild(m_Node.get());
}

Moodgem::~Moodgem()
{
    if (!m_Node)
        return;
    if (::m3g::Group* parent = ::m3g::m3g_cast<::m3g::Group>(m_Node->GetParent()))
        parent->RemoveChild(m_Node.get());
}

void Moodgem::SetVisible(bool visible)
{
    m_Visible = visible;
    if (m_Node)
        m_Node->SetRenderingEnable(m_Visible && m_Enabled);
}

void Moodgem::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    if (m_Node)
        m_Node->SetRenderingEnable(m_Visible && m_Enabled);
}

float Moodgem::ScaleAtDistance(float distance, float tuning, bool mapMode)
{
    const float scale = tuning * (distance - 171.0f) / 581.0f + 0.7f;
    return mapMode ? 2.0f * scale : scale;
}

void Moodgem::UpdateAnim(int32_t ms)
{
    if (m_Model && m_Enabled)
        m_Model->UpdateAnim(ms, false);
}

void Moodgem::Update(const Vectormath::Aos::Point3& position)
{
    if (!m_Node || !m_Enabled)
        return;
    // Where the previous update put the gem, in the world.
    ::m3g::Transform placed;
    m_Node->GetCompositeTransformCumulative(&placed);
    const Vectormath::Aos::Vector3 gem = placed.GetTranslation();
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    if (scene) {
        const Vectormath::Aos::Vector3 camera(scene->GetCameraPosition());
        m_Scale = ScaleAtDistance(Vectormath::Aos::length(camera - gem), Tweaks::MOODGEM_SCALE, scene->IsMapMode());
    }
    m_Node->SetScale(m_Scale, m_Scale, m_Scale);
    m_Node->SetTranslation(position.getX(), position.getY() + 14.0f * m_Scale - 9.0f, position.getZ());
}

} // namespace qf::app
