// Where the platform object keeps the player's files on Linux: documents,
// caches and the temporary folder from one root, and the folder of the
// published content.
#pragma once

#include "qf/String.h"

#include <functional>

namespace qf {

struct PlatformSettings;

struct PlatformFolders {
    CString m_Documents;
    CString m_Caches;
    CString m_Temp;
    CString m_Resources;
    // The temporary folder lies in a place other users share (/tmp).
    bool m_TempIsShared = false;

    // Reads an environment variable; null when it is not set.
    using Environment = std::function<const char*(const char* name)>;

    // The folders for these settings: "documents", "caches" and "tmp" below
    // the root setting or ZEBTOWN_ROOT; else $XDG_DATA_HOME/zebtown,
    // $XDG_CACHE_HOME/zebtown (each only when absolute, else below $HOME as
    // XDG says) and $TMPDIR (or /tmp) with "zebtown-UID". Resources: the
    // setting, else ZEBTOWN_RESOURCES, else `defaultResources`.
    static PlatformFolders Resolve(const PlatformSettings& settings, const Environment& environment, const CString& home,
                                   unsigned uid, const CString& defaultResources);

    // Resolve with this process's environment, home folder and user.
    static PlatformFolders ResolveForThisProcess(const PlatformSettings& settings);

    // The process's folders: resolved from the settings and the environment
    // on first use, then created (mode 0700). A temporary folder in a shared
    // place that is not ours is replaced by a fresh private one.
    static const PlatformFolders& Get();

    // Makes `root` ready to hold the player's folders: creates it (and its
    // parents) when missing, then proves that a file can be made in it.
    // False, with `reason` saying why, when it cannot be created, is not a
    // folder, or is not writable.
    static bool PrepareRoot(const CString& root, CString& reason);
    // Whether `resources` holds the "published" folder the game mounts.
    static bool HasPublishedContent(const CString& resources);
    // The resource folder used when neither a setting nor the environment
    // names one.
    static const char* GetDefaultResourcePath();
};

} // namespace qf
