// Bytes as the player's settings file: the settings are made from it, every
// getter and the "What's new" question are asked (for a new entry and for the
// one the file names), and one setter saves. Nothing may crash or hang, and
// the saved file loads again with what the setter wrote.
#include "notifications/ui/AppSettings.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/ChecksumRepair.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include "FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string& SettingsFuzzFolder()
{
    static zt::FuzzFolder s_Folder("settings_db");
    return s_Folder.GetRoot();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = SettingsFuzzFolder();
    const std::vector<uint8_t> bytes = qf::serialization::WithMatchingChecksums(data, size);
    if (!zt::FuzzFolder::WriteFile(folder + "/settings.sb", bytes.data(), bytes.size()))
        std::abort();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Clear();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/var");

    {
        qf::app::AppSettings settings;
        (void)settings.GetMusicVolume();
        (void)settings.GetSFXVolume();
        (void)settings.AreNotificationsEnabled();
        (void)settings.IsAutoSaveEnabled();
        (void)settings.ShouldShowWhatsNew(qf::app::Symbol("WHATS_NEW_FUZZ"));
        qf::serialization::Database stored(qf::CString("/var/settings.sb"));
        const qf::app::Symbol named = stored.IsValid() && stored.GetRoot().IsValid()
                                          ? qf::app::Symbol(stored.GetRoot().GetSymbol("last_whats_new_id"))
                                          : qf::app::Symbol();
        (void)settings.ShouldShowWhatsNew(named);
        settings.SetSFXVolume(0.5f);
        // What the setter saved loads again, with the volume it wrote (in
        // the field's stored type).
        qf::serialization::Database saved(qf::CString("/var/settings.sb"));
        if (!saved.IsValid())
            __builtin_trap();
        const float written = settings.GetSFXVolume();
        if (qf::app::AppSettings().GetSFXVolume() != written && written == written)
            __builtin_trap();
    }
    return 0;
}
