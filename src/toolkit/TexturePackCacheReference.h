// An owning handle on one texture pack loaded through the layout cache. The
// cache counts no holders (one release unloads the pack for all of them), so
// a copy takes the pack over instead of sharing it, and a holder may let go
// without releasing.
#pragma once

#include "qf/String.h"

namespace qf::app {

class TexturePackCacheReference {
public:
    enum ClearMethod : int {
        // Releases the pack in the layout cache.
        kClearRelease = 0,
        // Forgets the pack; whoever else holds it releases it.
        kClearDetach = 1,
    };

    TexturePackCacheReference() = default;
    // Takes the source's pack over and leaves the source empty.
    TexturePackCacheReference(TexturePackCacheReference& source);
    TexturePackCacheReference& operator=(const TexturePackCacheReference&) = delete;
    ~TexturePackCacheReference();

    // Releases the pack held (unless it is the same one) and loads the new
    // one; an empty identifier holds nothing.
    void SetPackID(const CString& packID);
    void ClearPackID(ClearMethod method);

    const CString& GetPackID() const { return m_PackID; }

private:
    CString m_PackID;
};

} // namespace qf::app
