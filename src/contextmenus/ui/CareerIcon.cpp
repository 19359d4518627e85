// Finding a career's icon in the texture packs, now or once they load.
#include "contextmenus/ui/CareerIcon.h"

#include "qf/Event.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TexturePack.h"

namespace qf::app {

bool CareerIcon::Set(const std::shared_ptr<scene2d_new::Sprite>& sprite, const CString& path)
{
    m_Sprite = sprite;
    m_Path = path;
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    std::shared_ptr<TextureImage> image = cache != nullptr && !path.empty() ? cache->FindTextureImage(path) : nullptr;
    if (!sprite || !image)
        return false;
    sprite->SetImage(image);
    return true;
}

bool CareerIcon::OnEvent(const Event& event)
{
    if (event.m_Type != EventTexturePackChangedLayout || !m_Sprite || m_Path.empty())
        return false;
    const auto& changed = static_cast<const scene2d_new::layouts::TexturePackChangedLayoutEvent&>(event);
    for (const std::shared_ptr<TexturePack>& pack : changed.m_Packs) {
        if (!pack)
            continue;
        if (std::shared_ptr<TextureImage> image = pack->GetImage(m_Path, TexturePack::kImageWarningsQuiet)) {
            m_Sprite->SetImage(image);
            return true;
        }
    }
    return false;
}

} // namespace qf::app
