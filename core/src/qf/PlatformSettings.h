// What the host tells the platform object about the machine it runs on:
// folders, the device model and screen, the application's property list and
// the answers of dialogs that nobody can see. The command line (or a test)
// fills it before the platform object is created.
#pragma once

#include "qf/String.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace qf {

struct PlatformSettings {
    // --- taken once, when the platform object is created -------------------

    // The folder holding "documents", "caches" and "tmp". Empty: the
    // environment variable ZEBTOWN_ROOT; without it the XDG folders
    // ($XDG_DATA_HOME/zebtown, $XDG_CACHE_HOME/zebtown and $TMPDIR/zebtown-UID).
    CString m_Root;
    // The folder that holds "published/". Empty: the environment variable
    // ZEBTOWN_RESOURCES; without it the build's content output folder.
    CString m_ResourcePath;
    // The application's property list. Empty: "published/properties.txt"
    // below the resource path. One "key=value" per line; blank lines and
    // lines starting with "#" are skipped; the key is trimmed, the value is
    // everything after the first "=", up to the end of the line.
    CString m_PropertyListPath;
    // Entries that replace the property list's after it is read (the
    // command line's "--property KEY=VALUE"), in order: a later one for the
    // same key wins. They apply also when the file cannot be read.
    std::vector<std::pair<CString, CString>> m_PropertyOverrides;
    // The device model identifier. Empty: the machine name of `uname -m`
    // (so "x86_64", which the device rules read as the simulator).
    CString m_ModelIdentifier;
    // The user-visible device name. Empty: the host name.
    CString m_DeviceName;
    // The interface idiom the device declares (0 phone, 1 tablet); any other
    // value lets the bounds of screen 0 decide.
    int32_t m_Idiom = -1;
    // Bounds of screen 0 in points, as the device holds it upright. The
    // default reads as a tablet.
    int32_t m_ScreenWidth = 768;
    int32_t m_ScreenHeight = 1024;
    // The integer content scale of screen 0.
    int32_t m_ContentScale = 1;

    // --- read whenever they are asked for -----------------------------------

    // The device orientation (1 portrait, 2 upside down, 3 landscape right,
    // 4 landscape left).
    int32_t m_DeviceOrientation = 3;
    bool m_MultitaskingSupported = true;
    // Without a window nobody sees a dialog and nothing is opened: message
    // boxes and URLs are logged. The windowed host clears it.
    bool m_Headless = true;
    // The button index a message box answers when nobody can press one; an
    // index without a button answers -1.
    int32_t m_MessageBoxAnswer = 0;
    // The battery's charge, 0 to 1, that the device reports; negative (the
    // default) reads the machine's first battery. Tests and headless runs
    // set it.
    float m_BatteryLevel = -1.0f;
    // The folder of the machine's power supplies (one folder each, with a
    // "type" file and, for a battery, a "capacity" in percent).
    CString m_PowerSupplyFolder = "/sys/class/power_supply";
    // The program that opens URLs, found through PATH.
    CString m_URLOpener = "xdg-open";
    // What shows a message box to the player when there is a window: it
    // returns the pressed button's index, -1 when none was pressed. Called
    // on the main thread. Null, or headless: the answer above is given.
    int32_t (*m_ShowMessageBox)(const String& message, const std::vector<String>& buttons) = nullptr;

    // What Platform::Exit runs to shut the system down before the process
    // ends; the host sets System::Shutdown, which the core cannot reach.
    // Null: the registered shutdown items are released.
    void (*m_SystemShutdown)() = nullptr;

    // The playback state of the user's own music player (0 stopped,
    // 1 playing, 2 paused, 3 interrupted, 4 and 5 seeking). This machine has
    // no such player, so it reports stopped unless set otherwise. Stopping the
    // user's music writes it, so it is read and written atomically.
    int32_t LoadMusicPlaybackState() const
    {
        return std::atomic_ref<int32_t>(m_MusicPlaybackState).load();
    }
    void StoreMusicPlaybackState(int32_t state) { std::atomic_ref<int32_t>(m_MusicPlaybackState).store(state); }

    // What the device reports as free storage, in whole MiB, in place of the
    // document folder's volume; negative (the default) measures the volume.
    // Tests set it to drive the low-storage paths.
    int64_t LoadFreeSpaceOverride() const { return std::atomic_ref<int64_t>(m_FreeSpaceOverride).load(); }
    void StoreFreeSpaceOverride(int64_t mebibytes) { std::atomic_ref<int64_t>(m_FreeSpaceOverride).store(mebibytes); }

    // The process's settings.
    static PlatformSettings& Get();

private:
    alignas(std::atomic_ref<int32_t>::required_alignment) mutable int32_t m_MusicPlaybackState = 0;
    alignas(std::atomic_ref<int64_t>::required_alignment) mutable int64_t m_FreeSpaceOverride = -1;
};

} // namespace qf
