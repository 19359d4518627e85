// The marker gem over the player's Zeb or the car it drives.
#include "worldview/ui/Moodgem.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "symbols/Tweaks.h"
#include "world/model/ResourceManager.h"
#include "worldview/ui/IWorldspaceScene.h"

namespace qf::app {

Moodgem::Moodgem(::m3g::Group* parent, const CString& file)
    : Moodgem(parent, parent ? ResourceManager::LoadM3GNode(file).get() : nullptr)
{
}

Moodgem::Moodgem(::m3g::Group* parent, ::m3g::Node* loaded) : m_Parent(parent)
{
    if (!parent || !loaded)
        return;
    // The cache's instance is shared with every other gem: each car shows
    // and moves a copy of its own.
    m_Node = midp::ReferenceCountedPointer<::m3g::Node>(::m3g::m3g_cast<::m3g::Node>(loaded->Duplicate()));
    if (m_Node && !parent->AddChild(m_Node.get()))
        m_Node.reset();
    if (m_Node)
        m_Node->SetRenderingEnable(m_Visible && m_Enabled);
}

Moodgem::~Moodgem()
{
    if (m_Node && m_Parent && m_Node->GetParent() == m_Parent)
        m_Parent->RemoveChild(m_Node.get());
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
