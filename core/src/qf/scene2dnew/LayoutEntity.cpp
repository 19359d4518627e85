// The layout entities' data and look-ups.
#include "qf/scene2dnew/LayoutEntity.h"

#include "qf/scene2dnew/AnimationClip.h"

namespace qf::scene2d_new::layouts {

LayoutEntity::LayoutEntity(EntityType type)
    : BaseLayoutEntity(type)
{
}

LayoutEntity::LayoutEntity(const LayoutEntity& other)
    : BaseLayoutEntity(other),
      m_Rect(other.m_Rect),
      m_Color(other.m_Color),
      m_Identifier(other.m_Identifier),
      m_BlendMode(other.m_BlendMode),
      m_MaskEnabled(other.m_MaskEnabled),
      m_Rotation(other.m_Rotation),
      m_ObjectID(other.m_ObjectID),
      m_Visible(other.m_Visible),
      m_Clips(other.m_Clips),
      m_Properties(other.m_Properties)
{
}

LayoutEntity::~LayoutEntity() = default;

const LayoutEntity::AnimationClipInfo* LayoutEntity::GetChildAnimationClip(Symbol name) const
{
    (void)name;
    return nullptr;
}

std::shared_ptr<AnimationClip> LayoutEntity::FindClip(Symbol name) const
{
    for (const std::shared_ptr<AnimationClip>& clip : m_Clips) {
        if (clip->GetName() == name)
            return clip;
    }
    return {};
}

void LayoutEntity::AddClip(std::shared_ptr<AnimationClip> clip)
{
    if (clip)
        m_Clips.push_back(std::move(clip));
}

void LayoutEntity::SetProperty(const CString& name, const CString& value)
{
    m_Properties[name] = value;
}

SubLayoutEntity::SubLayoutEntity(EntityType type)
    : LayoutEntity(type)
{
    SetVisible(true);
}

const LayoutEntity::AnimationClipInfo* SubLayoutEntity::GetChildAnimationClip(Symbol name) const
{
    for (const AnimationClipInfo& info : m_ChildClips) {
        if (info.m_Name == name)
            return &info;
    }
    return nullptr;
}

void SubLayoutEntity::AddChild(const std::shared_ptr<LayoutEntity>& child)
{
    if (!child)
        return;
    child->SetParent(this);
    m_Children.push_back(child);
}

void SubLayoutEntity::AddChildClip(Symbol name, float length)
{
    if (name != Symbol() && GetChildAnimationClip(name) != nullptr)
        return;
    m_ChildClips.push_back(AnimationClipInfo{name, length});
}

} // namespace qf::scene2d_new::layouts
