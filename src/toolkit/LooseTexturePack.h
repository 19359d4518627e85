// A texture pack over a folder of loose picture files: an image is asked for
// by its file name and read on first use from the folder's scene file of that
// name. Screens fall back to it for pictures that no packed texture pack has.
#pragma once

#include "qf/String.h"
#include "qf/scene2dnew/TexturePack.h"

#include <memory>
#include <unordered_map>
#include <string>

namespace qf::app {

class LooseTexturePack : public TexturePack {
public:
    // `folder` is a virtual path such as "/published/textures/".
    explicit LooseTexturePack(const CString& folder);
    ~LooseTexturePack() override;

    // The picture of the file `name` in the folder (its extension, if any,
    // taken as ".m3g"); empty when there is none. Found pictures are kept.
    std::shared_ptr<TextureImage> GetImage(const CString& name,
                                           GetImageWarnings warnings = kImageWarningsOn) const override;

    const CString& GetFolder() const { return m_Folder; }

private:
    CString m_Folder;
    mutable std::unordered_map<std::string, std::shared_ptr<TextureImage>> m_Loaded;
};

} // namespace qf::app
