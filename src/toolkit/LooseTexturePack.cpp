// Loose pictures read on demand from one folder.
#include "toolkit/LooseTexturePack.h"

#include "game/TextureUtil.h"
#include "qf/Path.h"
#include "qf/scene2dnew/TextureImage.h"

namespace qf::app {

LooseTexturePack::LooseTexturePack(const CString& folder) : m_Folder(folder)
{
}

LooseTexturePack::~LooseTexturePack() = default;

std::shared_ptr<TextureImage> LooseTexturePack::GetImage(const CString& name, GetImageWarnings warnings) const
{
    (void)warnings;
    if (name.empty())
        return {};
    const std::string key(name.c_str(), name.size());
    if (auto found = m_Loaded.find(key); found != m_Loaded.end())
        return found->second;
    std::shared_ptr<TextureImage> image = TextureUtil::LoadLooseTexture(Path::Join(m_Folder, name));
    if (image)
        m_Loaded.emplace(key, image);
    return image;
}

} // namespace qf::app
