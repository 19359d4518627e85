// A texture pack over a folder of loose picture files: an image is asked for
// by its file name and read on first use from the folder's scene file of that
// name. Screens fall back to it for pictures that no packed texture pack has.
// It holds its pictures weakly: they live as long as some sprite shows them.
#pragma once

#include "qf/String.h"
#include "qf/scene2dnew/TexturePack.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qf::app {

class LooseTexturePack : public TexturePack {
public:
    // `folder` is a virtual path such as "/published/textures/".
    explicit LooseTexturePack(const CString& folder);
    ~LooseTexturePack() override;

    // The picture of the file `name` in the folder (its extension, if any,
    // taken as ".m3g"); empty when there is none. A picture still shown
    // somewhere is returned again; one let go of is read again.
    std::shared_ptr<TextureImage> GetImage(const CString& name,
                                           GetImageWarnings warnings = kImageWarningsOn) const override;
    // Forgets the entries whose picture is gone.
    void Compact() const;

    const CString& GetFolder() const { return m_Folder; }
    size_t GetEntryCount() const { return m_Images.size(); }

private:
    // 32-bit FNV-1 over the name's bytes.
    struct NameHash {
        size_t operator()(const std::string& name) const
        {
            uint32_t hash = 2166136261u;
            for (unsigned char byte : name)
                hash = (hash * 16777619u) ^ byte;
            return hash;
        }
    };

    mutable std::unordered_map<std::string, std::weak_ptr<TextureImage>, NameHash> m_Images;
    CString m_Folder;
};

} // namespace qf::app
