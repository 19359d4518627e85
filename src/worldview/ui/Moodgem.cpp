// The marker gem over the player's Zeb or the car it drives.
#include "worldview/ui/Moodgem.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "world/model/ResourceManager.h"

namespace qf::app {

Moodgem::Moodgem(::m3g::Group* parent, const CString& file) : m_Parent(parent)
{
    if (!parent)
        return;
    const midp::ReferenceCountedPointer<::m3g::Node> shared = ResourceManager::LoadM3GNode(file);
    if (!shared)
        return;
    // The cache's instance is shared with every other gem: each car shows
    // and moves a copy of its own.
    m_Node = midp::ReferenceCountedPointer<::m3g::Node>(::m3g::m3g_cast<::m3g::Node>(shared->Duplicate()));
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

void Moodgem::Update(const Vectormath::Aos::Point3& position)
{
    if (m_Node)
        m_Node->SetTranslation(position.getX(), position.getY(), position.getZ());
}

} // namespace qf::app
