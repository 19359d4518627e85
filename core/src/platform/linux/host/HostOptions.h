// The program's command line: window or headless, how many frames to run or
// what to wait for, scripted input, the last frame's screenshot, the folders,
// property-list overrides, and the launch options, opened URLs,
// notifications and device token that reach the application delegate.
#pragma once

#include "platform/linux/PlatformImpl.h"
#include "platform/linux/host/HostTweetComposer.h"
#include "viewkit/Composers.h"
#include "platform/linux/host/InputScript.h"
#include "qf/IInputStream.h"
#include "qf/String.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qf {
struct PlatformSettings;
}

struct HostOptions {
    bool m_Help = false;
    // No window even when a display is there.
    bool m_Headless = false;
    // Presented frames after which the program ends; 0 runs until it is
    // closed.
    int64_t m_Frames = 0;
    // Seconds of wall time after which the program ends; 0 for no limit.
    // Frames are counted as well: whichever limit comes first ends it.
    double m_Seconds = 0;
    // The run ends once every one of these has happened (--until).
    std::vector<InputScriptWait> m_Until;
    // The scripted input, read before the run; the run ends after its last
    // command.
    std::shared_ptr<const InputScript> m_InputScript;
    qf::CString m_InputScriptPath;
    // Seconds of wall time after which a run that waits (--until or a
    // script) gives up with a message and kTimedOutStatus; 0 for the
    // default.
    double m_Timeout = 0;
    static constexpr double kDefaultTimeoutSeconds = 300;
    // The exit status of a run whose waits did not come about.
    static constexpr int kTimedOutStatus = 3;
    // Where the last frame goes as PNG; empty for none.
    qf::CString m_Screenshot;
    // The folder holding documents, caches and temporary files; empty for
    // the default.
    qf::CString m_Root;
    // The folder holding "published/"; empty for the default.
    qf::CString m_ResourcePath;
    // Property-list entries that replace the file's ("KEY=VALUE"), in
    // command-line order: a later one for the same key wins.
    std::vector<std::pair<qf::CString, qf::CString>> m_Properties;
    // The developer menu shown at this folder once the first screen is up
    // (--debug-menu-open; with the developer switch only).
    std::optional<qf::CString> m_DebugMenuOpen;
    // Entries of the developer menu chosen once each, in order, as a tap on
    // their lines would (--debug-menu-choose; with the developer switch only).
    std::vector<qf::CString> m_DebugMenuChoose;
    // The button a message box answers when nobody can press one.
    std::optional<int32_t> m_MessageBoxAnswer;
    // What the short-message composer answers when nobody can press a
    // button: sent, cancelled or failed (--tweet-result done|cancel|fail).
    qf::HostTweetComposer::HeadlessResult m_TweetResult = qf::HostTweetComposer::HeadlessResult::Done;
    // No account to send short messages from (--no-tweet-account).
    bool m_NoTweetAccount = false;
    // What the mail and text-message composers answer when nobody can press
    // a button (--composer-result sent|cancelled|failed).
    qf::ui::ComposeResult m_ComposerResult = qf::ui::ComposeResult::Sent;
    // A developer's check of another device: the model identifier the
    // platform reports (a phone's also gives a phone's screen); empty for
    // the machine's own.
    qf::CString m_DeviceModel;
    // What the program was launched with (AppDelegate's keys).
    qf::LaunchOptions m_LaunchOptions;
    // Arrive once the application is active, in this order.
    std::vector<qf::CString> m_OpenURLs;
    std::vector<qf::CString> m_RemoteNotifications;
    // Delivered as the system's answer to the registration.
    std::optional<qf::ByteVector> m_DeviceToken;
    std::optional<qf::CString> m_DeviceTokenError;

    // Whether the run waits for something (--until or a script) instead of
    // a number of frames or seconds.
    bool IsWaiting() const { return !m_Until.empty() || m_InputScript != nullptr; }

    // False, with `error` saying why, for an unknown option, a missing or
    // malformed value, a payload that is not a JSON object, an input script
    // that cannot be read, or options that contradict each other.
    static bool Parse(int argc, char** argv, HostOptions& out, qf::CString& error);
    static const char* Usage();
    // The device model, when one is given, and a phone model's screen (320 x
    // 480 points, as the phone is held upright); nothing otherwise.
    static void ApplyDevice(const HostOptions& options, qf::PlatformSettings& settings);
    // The property that turns the developer menu's registrations on ("1",
    // "true" or "YES"); "--debug-menu" gives it.
    static constexpr const char* kDebugMenuProperty = "DebugMenu";
    // Whether the properties turn the developer menu on (the last one given wins).
    static bool IsDebugMenuOn(const HostOptions& options);

    // Prepares the folders the options (or, without them, ZEBTOWN_ROOT and
    // ZEBTOWN_RESOURCES) name: a missing root is created, and the documents
    // folder (below the root, or XDG's without one). False, with `error`
    // saying why, when the root or the documents folder cannot be created,
    // is a file, or is not writable. A resource folder without "published/"
    // only adds a line to `warnings`: the program still runs, with nothing
    // to show.
    static bool PrepareFolders(const HostOptions& options, qf::CString& error, std::vector<qf::CString>& warnings);
};
