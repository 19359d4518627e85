// The table that gives each platform font name the font files that stand for
// it, read from the published content; no look-up outside it, so text looks
// the same on every machine.
#pragma once

#include "qf/String.h"

#include <memory>
#include <vector>

namespace qf {

class FreeTypeFace;
class IFileSystem;

class PlatformFontTable {
public:
    static constexpr const char* kTablePath = "/published/fonts/platform-fonts.txt";
    static constexpr const char* kFontFolder = "/published/fonts/";

    // Lines "Name = file, file"; blank lines and lines starting with '#' are
    // skipped, as are lines without '=' or without a name.
    static PlatformFontTable Parse(const CString& text);

    // The files listed for `name` in order, null for a name not listed.
    const std::vector<CString>* Find(const CString& name) const;
    const std::vector<std::pair<CString, std::vector<CString>>>& GetEntries() const { return m_Entries; }

    // The first listed file of `name` that opens as a face below the font
    // folder of `fileSystem`; null for an unlisted name or when none opens.
    // Faces are kept per file, so every platform font of one file shares it.
    std::shared_ptr<FreeTypeFace> OpenFace(IFileSystem& fileSystem, const CString& name) const;

    // The published table of the process's file system, read on first use
    // (and again while it cannot be read).
    static const PlatformFontTable& GetPublished();

private:
    std::vector<std::pair<CString, std::vector<CString>>> m_Entries;
};

} // namespace qf
