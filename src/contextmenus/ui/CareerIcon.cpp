// Finding a career's icon in the texture packs.
#include "contextmenus/ui/CareerIcon.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"

namespace qf::app {

// Looks the image up in the layout cache and puts it on the sprite; a missing sprite or cache, an
// empty path or an unknown image returns false and leaves the sprite untouched.
bool CareerIcon::Set(const std::shared_ptr<scene2d_new::Sprite>& sprite, const CString& path)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    std::shared_ptr<TextureImage> image = cache != nullptr && !path.empty() ? cache->FindTextureImage(path) : nullptr;
    if (!sprite || !image)
        return false;
    sprite->SetImage(image);
    return true;
}

} // namespace qf::app
