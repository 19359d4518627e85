// Loading and releasing a texture pack through the layout cache.
#include "toolkit/TexturePackCacheReference.h"

#include "qf/scene2dnew/LayoutCache.h"

namespace qf::app {

namespace {

scene2d_new::layouts::LayoutCache* TexturePackReferenceCache()
{
    return scene2d_new::layouts::LayoutCache::GetLayoutCache();
}

void TexturePackReferenceRelease(const CString& packID)
{
    // Without a layout cache the release is skipped.
    if (auto* cache = TexturePackReferenceCache())
        cache->ReleaseTexturePack(packID);
}

} // namespace

TexturePackCacheReference::TexturePackCacheReference(TexturePackCacheReference& source) : m_PackID(source.m_PackID)
{
    // If the source kept its identifier, both destructors would release the same pack.
    source.m_PackID = CString();
}

TexturePackCacheReference::~TexturePackCacheReference()
{
    if (!m_PackID.empty())
        TexturePackReferenceRelease(m_PackID);
}

void TexturePackCacheReference::SetPackID(const CString& packID)
{
    // Going on with the same identifier would unload the pack for all its holders, only to load it
    // again.
    if (packID == m_PackID)
        return;
    if (!m_PackID.empty())
        TexturePackReferenceRelease(m_PackID);
    m_PackID = packID;
    if (!m_PackID.empty()) {
        // The identifier is kept even when there is no cache to load it.
        if (auto* cache = TexturePackReferenceCache())
            cache->LoadTexturePack(m_PackID);
    }
}

void TexturePackCacheReference::ClearPackID(ClearMethod method)
{
    // Anything but a detach releases. The identifier goes either way, so the destructor has
    // nothing left to release.
    if (method != kClearDetach && !m_PackID.empty())
        TexturePackReferenceRelease(m_PackID);
    m_PackID = CString();
}

} // namespace qf::app
