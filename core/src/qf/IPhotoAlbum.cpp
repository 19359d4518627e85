// The installed photo album, reached from the game and the conversion thread.
#include "qf/IPhotoAlbum.h"

#include <mutex>

namespace qf {

namespace {

std::mutex s_AlbumLock;
std::shared_ptr<IPhotoAlbum> s_Album;

} // namespace

void IPhotoAlbum::Install(std::shared_ptr<IPhotoAlbum> album)
{
    std::lock_guard<std::mutex> guard(s_AlbumLock);
    s_Album = std::move(album);
}

std::shared_ptr<IPhotoAlbum> IPhotoAlbum::Get()
{
    std::lock_guard<std::mutex> guard(s_AlbumLock);
    return s_Album;
}

} // namespace qf
