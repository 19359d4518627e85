// The photo album on this system: a folder of JPEG pictures, "Zebtown" below
// the user's pictures folder ($XDG_PICTURES_DIR, else ~/Pictures), or below
// the documents folder when the game runs in a root of its own (a test's or
// the command line's). Pictures are written on the main thread, each under a
// new name; one that cannot be written whole answers false and leaves no file.
#pragma once

#include "platform/linux/PlatformFolders.h"
#include "qf/IPhotoAlbum.h"

#include <string>

namespace qf {

struct PlatformSettings;

class HostPhotoAlbum final : public IPhotoAlbum {
public:
    // The pictures' quality as JPEG, 0 to 1.
    static constexpr float kQuality = 0.9f;

    explicit HostPhotoAlbum(std::string folder) : m_Folder(std::move(folder)) {}

    // The album's folder for these settings and this environment.
    static std::string ResolveFolder(const PlatformSettings& settings, const PlatformFolders::Environment& environment,
                                     const CString& home);
    // The album of this process's settings and environment, installed.
    static void Install();

    void SavePicture(const std::shared_ptr<const PlatformImage>& image, Done done) override;
    const std::string& GetFolder() const { return m_Folder; }

    // Writes the picture into `folder` at once, on the calling thread; its
    // file's path, or empty with `reason` saying why nothing was saved.
    static std::string WritePicture(const std::string& folder, const PlatformImage& image, std::string& reason);

private:
    const std::string m_Folder;
};

} // namespace qf
