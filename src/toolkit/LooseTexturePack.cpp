// Loose pictures read on demand from one folder and held weakly.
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
    if (auto found = m_Images.find(key); found != m_Images.end()) {
        if (std::shared_ptr<TextureImage> live = found->second.lock())
            return live;
        // A dead entry is met: prune every dead one before reading again.
        Compact();
    }
    std::shared_ptr<TextureImage> image = TextureUtil::LoadLooseTexture(Path::Join(m_Folder, name));
    m_Images[key] = image;
    return image;
}

void LooseTexturePack::Compact() const
{
    for (auto entry = m_Images.begin(); entry != m_Images.end();) {
        if (entry->second.expired())
            entry = m_Images.erase(entry);
        else
            ++entry;
    }
}

} // namespace qf::app
