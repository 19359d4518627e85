// Reading the program's command line.
#include "platform/linux/host/HostOptions.h"

#include "platform/linux/PlatformFolders.h"
#include "platform/linux/host/AppDelegate.h"
#include "qf/DevicePlatform.h"
#include "qf/PlatformSettings.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Reads the whole text as a decimal number within both bounds, which are themselves allowed, and
// writes `out` only on success. For "12x" the end pointer stops at the x, so the text is refused.
// Leading spaces and a sign pass, as strtoll takes them.
bool ParseInteger(const char* text, int64_t minimum, int64_t maximum, int64_t& out)
{
    if (!text || !*text)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // refuse a good number. The check is needed besides the range: an overflowing text gives the
    // largest value, which the maximum of --frames would let through.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// The digit's value from 0 to 15, or -1 for any other character. For example 'b' gives 1 + 10 =
// 11.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two digits make one byte, the high one first: "0aFF" gives 10 and 255. A bad digit leaves the
// bytes before it in `out`, so the caller must not use `out` after false.
bool ParseHex(const char* text, qf::ByteVector& out)
{
    size_t length = std::strlen(text);
    if (length == 0 || length % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < length; i += 2) {
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

// True for a text that parses and has an object at the top, so "[]" and "3" are refused. The
// iterative parser keeps deeply nested input from using up the call stack.
bool IsJSONObject(const char* text)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text);
    return !document.HasParseError() && document.IsObject();
}

// A finite number above 0, the whole text read (as the C locale writes it).
bool ParsePositiveSeconds(const char* text, double& out)
{
    // The stream below would skip leading white space, so it is refused here along with the empty
    // text. The cast matters because isspace is undefined for negative char values.
    if (!*text || std::isspace(static_cast<unsigned char>(*text)))
        return false;
    std::istringstream in(text);
    // A new stream takes the global locale, under which "0.5" might not be read as one half.
    in.imbue(std::locale::classic());
    double value = 0;
    // Something must be read and nothing may be left: "5s" reads 5 but leaves the s, and is
    // refused.
    if (!(in >> value) || in.peek() != std::char_traits<char>::eof())
        return false;
    // Zero is kept out because Parse takes a value above 0 in these fields as the sign that the
    // option was given.
    if (!std::isfinite(value) || value <= 0)
        return false;
    out = value;
    return true;
}

// The folder an option names, else the environment variable's; `source`
// then names whichever gave it, for messages.
qf::CString OptionOrEnvironment(const qf::CString& option, const char* variable, const char*& source)
{
    // An option given as an empty text counts as not given. `source` then keeps the name the
    // caller put in it, the option's own.
    if (!option.empty())
        return option;
    // Changed even when the variable is not set. The result is empty then, and the caller has to
    // check for that before it uses the name in a message.
    source = variable;
    const char* fromEnvironment = std::getenv(variable);
    // getenv gives null for an unset variable, and a string must not be built from null.
    return fromEnvironment ? fromEnvironment : "";
}

} // namespace

// A string literal, so the caller has nothing to free. The list is kept by hand: a new option
// needs its lines here as well as its handling in Parse.
const char* HostOptions::Usage()
{
    return "usage: zebtown-engine [options]\n"
           "  --headless                    no window, even with a display\n"
           "  --frames N                    end after N presented frames\n"
           "  --seconds S                   end after S seconds of wall time (S > 0,\n"
           "                                fractions allowed)\n"
           "  --until EVENT                 end once EVENT has happened: playing (the\n"
           "                                game plays on a lot), saved (a save was\n"
           "                                written) or log:TEXT (a log line held TEXT);\n"
           "                                repeatable: all of them\n"
           "  --input-script FILE           play the input of FILE, then end\n"
           "  --timeout S                   with --until or --input-script: give up\n"
           "                                after S seconds (default 300), exit status 3\n"
           "  --screenshot FILE.png         write the last frame as PNG\n"
           "  --root DIR                    documents, caches and temporary files (made\n"
           "                                when missing; must be a writable folder)\n"
           "  --resources DIR               the folder holding published/ (warned about\n"
           "                                when it has none)\n"
           "  --property KEY=VALUE          overrides the property-list entry KEY\n"
           "                                (repeatable), e.g. RuckusServerURL or\n"
           "                                GameAssetBaseURL\n"
           "  --debug-menu                  registers every developer menu entry and\n"
           "                                keeps their values (as --property\n"
           "                                DebugMenu=1; for development and tests)\n"
           "  --debug-menu-open PATH        with --debug-menu: shows the developer menu\n"
           "                                at the folder PATH (\"\" for the top level)\n"
           "                                once the first screen is up\n"
           "  --debug-menu-choose PATH      with --debug-menu: chooses the menu entry\n"
           "                                PATH once it exists, as a tap on its line\n"
           "                                (repeatable, in order)\n"
           "  --message-box-answer N        the button a message box answers headless\n"
           "  --tweet-result done|cancel|fail\n"
           "                                what the message composer answers headless\n"
           "                                (default done)\n"
           "  --no-tweet-account            no account to send short messages from\n"
           "  --composer-result sent|cancelled|failed\n"
           "                                what the mail and text-message composers answer\n"
           "                                headless (sent by default)\n"
           "  --device MODEL                the device model to report, e.g. iPhone4,1\n"
           "                                (a developer's check; a phone's model also\n"
           "                                gives a phone's 320 x 480 screen)\n"
           "  --launch-url URL              launched to open URL\n"
           "  --launch-local-notification NAME\n"
           "                                launched from a local notification\n"
           "  --launch-remote-notification JSON\n"
           "                                launched from a remote notification\n"
           "  --open-url URL                URL the program is opened with (repeatable)\n"
           "  --remote-notification JSON    remote notification while running (repeatable)\n"
           "  --device-token HEX            the token the registration delivers\n"
           "  --device-token-error TEXT     the registration fails\n"
           "  --help                        this text\n";
}

// Goes through the arguments once and stops at the first bad one with `error` set; `out` then
// holds whatever was read so far. Options without a value are handled first, the others take the
// argument that follows. Repeatable options add to a list, while for the rest the last one given
// wins.
bool HostOptions::Parse(int argc, char** argv, HostOptions& out, qf::CString& error)
{
    // Starts from the defaults, so that parsing into a used object does not add to its old lists.
    out = HostOptions();
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i] ? argv[i] : "";
        // Captures the option's pointer by value, so it goes on comparing the option after `i` has
        // moved to the value.
        auto is = [option](const char* name) { return std::strcmp(option, name) == 0; };
        if (is("--help") || is("-h")) {
            // Help does not end the parsing: a mistake in a later argument still makes Parse fail.
            out.m_Help = true;
            continue;
        }
        if (is("--headless")) {
            out.m_Headless = true;
            continue;
        }
        if (is("--no-tweet-account")) {
            out.m_NoTweetAccount = true;
            continue;
        }
        if (is("--debug-menu")) {
            // Goes into the same list as --property, so the order on the command line decides
            // between them: "--debug-menu --property DebugMenu=0" leaves the menu off.
            out.m_Properties.emplace_back(HostOptions::kDebugMenuProperty, "1");
            continue;
        }
        // A new option with a value needs an entry here and a branch below. Without the entry it
        // is refused as unknown; without the branch its value would be skipped with no message.
        static const char* const withValue[] = {
            "--frames", "--seconds", "--until", "--input-script", "--timeout", "--screenshot", "--root", "--resources",
            "--property", "--debug-menu-open", "--debug-menu-choose", "--message-box-answer", "--tweet-result",
            "--composer-result", "--device", "--launch-url", "--launch-local-notification", "--launch-remote-notification",
            "--open-url", "--remote-notification", "--device-token", "--device-token-error",
        };
        bool known = false;
        for (const char* name : withValue)
            known = known || is(name);
        if (!known) {
            error = qf::CString("unknown option: ") + option;
            return false;
        }
        // Only the presence of a next argument is checked, not its look, because a value may begin
        // with a dash, as in "--message-box-answer -1".
        if (i + 1 >= argc || !argv[i + 1]) {
            error = qf::CString("missing value for ") + option;
            return false;
        }
        const char* value = argv[++i];
        // Returns false so that a branch can set the message and leave in one statement, for
        // example with "--frames: expected a whole number of frames above 0".
        auto bad = [&error, option](const char* what) {
            error = qf::CString(option) + ": " + what;
            return false;
        };
        if (is("--frames")) {
            // The minimum is 1 because the check after the loop reads a count of 0 as no frame
            // limit.
            if (!ParseInteger(value, 1, INT64_MAX, out.m_Frames))
                return bad("expected a whole number of frames above 0");
        } else if (is("--seconds")) {
            if (!ParsePositiveSeconds(value, out.m_Seconds))
                return bad("expected a number of seconds above 0");
        } else if (is("--until")) {
            InputScriptWait wait;
            qf::CString what;
            if (!InputScript::ParseWaitName(value, wait, what))
                return bad(what.c_str());
            out.m_Until.push_back(wait);
        } else if (is("--input-script")) {
            auto script = std::make_shared<InputScript>();
            // Load writes the whole message into `error` itself, so this does not go through
            // `bad`. The script is stored only once it has loaded.
            if (!InputScript::Load(value, *script, error))
                return false;
            out.m_InputScript = std::move(script);
            out.m_InputScriptPath = value;
        } else if (is("--timeout")) {
            if (!ParsePositiveSeconds(value, out.m_Timeout))
                return bad("expected a number of seconds above 0");
        } else if (is("--screenshot")) {
            if (!*value)
                return bad("expected a file name");
            out.m_Screenshot = value;
        } else if (is("--root")) {
            out.m_Root = value;
        } else if (is("--resources")) {
            out.m_ResourcePath = value;
        } else if (is("--property")) {
            // A key is never empty in the property list, so an entry without
            // one could override nothing.
            const char* equals = std::strchr(value, '=');
            if (!equals || equals == value)
                return bad("expected KEY=VALUE with a non-empty KEY");
            // Splits at the first equals sign, so a value may hold more of them: "KEY=a=b" gives
            // KEY and "a=b". "KEY=" is accepted and sets an empty value.
            out.m_Properties.emplace_back(qf::CString(value, equals - value), qf::CString(equals + 1));
        } else if (is("--debug-menu-open")) {
            // An empty value is accepted here, as it names the top level, while
            // --debug-menu-choose needs the path of an entry.
            out.m_DebugMenuOpen = qf::CString(value);
        } else if (is("--debug-menu-choose")) {
            if (!*value)
                return bad("expected the path of a menu entry");
            out.m_DebugMenuChoose.emplace_back(value);
        } else if (is("--message-box-answer")) {
            int64_t answer = 0;
            // The upper bound keeps the cast to 32 bits below from losing anything.
            if (!ParseInteger(value, -1, INT32_MAX, answer))
                return bad("expected a button index, or -1");
            out.m_MessageBoxAnswer = static_cast<int32_t>(answer);
        } else if (is("--tweet-result")) {
            using Result = qf::HostTweetComposer::HeadlessResult;
            if (std::strcmp(value, "done") == 0)
                out.m_TweetResult = Result::Done;
            else if (std::strcmp(value, "cancel") == 0)
                out.m_TweetResult = Result::Cancel;
            else if (std::strcmp(value, "fail") == 0)
                out.m_TweetResult = Result::Fail;
            else
                return bad("expected done, cancel or fail");
        } else if (is("--composer-result")) {
            using Result = qf::ui::ComposeResult;
            if (std::strcmp(value, "sent") == 0)
                out.m_ComposerResult = Result::Sent;
            else if (std::strcmp(value, "cancelled") == 0)
                out.m_ComposerResult = Result::Cancelled;
            else if (std::strcmp(value, "failed") == 0)
                out.m_ComposerResult = Result::Failed;
            else
                return bad("expected sent, cancelled or failed");
        } else if (is("--device")) {
            if (!*value)
                return bad("expected a device model identifier");
            out.m_DeviceModel = value;
        } else if (is("--launch-url")) {
            // The launch options are kept by key, so a second --launch-url replaces the first,
            // whereas each --open-url is added to a list.
            out.m_LaunchOptions[AppDelegate::kLaunchOptionsURLKey] = value;
        } else if (is("--launch-local-notification")) {
            out.m_LaunchOptions[AppDelegate::kLaunchOptionsLocalNotificationKey] = value;
        } else if (is("--launch-remote-notification")) {
            // Only the shape is checked here; what is kept is the text itself, not the parsed
            // document.
            if (!IsJSONObject(value))
                return bad("expected a JSON object");
            out.m_LaunchOptions[AppDelegate::kLaunchOptionsRemoteNotificationKey] = value;
        } else if (is("--open-url")) {
            out.m_OpenURLs.emplace_back(value);
        } else if (is("--remote-notification")) {
            if (!IsJSONObject(value))
                return bad("expected a JSON object");
            out.m_RemoteNotifications.emplace_back(value);
        } else if (is("--device-token")) {
            // Parsed into a local first, as ParseHex can leave part of a token behind when it
            // fails.
            qf::ByteVector token;
            if (!ParseHex(value, token))
                return bad("expected an even number of hexadecimal digits");
            out.m_DeviceToken = std::move(token);
        } else if (is("--device-token-error")) {
            out.m_DeviceTokenError = qf::CString(value);
        }
    }
    // A run ends one way: after its frames or seconds, or once what it waits
    // for has come.
    if (out.IsWaiting() && (out.m_Frames > 0 || out.m_Seconds > 0)) {
        // These combinations are checked after the loop, so the order of the options on the
        // command line does not matter.
        error = "--until and --input-script do not go with --frames or --seconds (use --timeout)";
        return false;
    }
    if (!out.m_Until.empty() && out.m_InputScript) {
        error = "--until does not go with --input-script (the script waits with wait)";
        return false;
    }
    // A timeout above 0 can only have been given by the option here, as long as the default is not
    // above 0; it limits a wait, so it needs one.
    if (out.m_Timeout > 0 && !out.IsWaiting()) {
        error = "--timeout needs --until or --input-script";
        return false;
    }
    return true;
}

// Without --device the settings stay as they are. Otherwise the model is set in each case, but the
// screen size only for a model known as a device other than an iPad.
void HostOptions::ApplyDevice(const HostOptions& options, qf::PlatformSettings& settings)
{
    if (options.m_DeviceModel.empty())
        return;
    settings.m_ModelIdentifier = options.m_DeviceModel;
    const qf::DevicePlatform device = qf::DetectDevicePlatform(options.m_DeviceModel.c_str());
    // The model is already stored at this point; simulators, unknown models and iPads just keep
    // the screen size the settings had.
    if (device == qf::DevicePlatformSimulator || device == qf::DevicePlatformUnknown || qf::IsDevicePlatformiPad(device))
        return;
    settings.m_ScreenWidth = 320;
    settings.m_ScreenHeight = 480;
}

// Returns false with `error` for a root or documents folder that cannot be used, since the game
// could not save. Missing game content only adds a warning and the result stays true.
bool HostOptions::PrepareFolders(const HostOptions& options, qf::CString& error, std::vector<qf::CString>& warnings)
{
    // Passed by reference and changed to ZEBTOWN_ROOT when the option is empty, so that the
    // message names the place the bad folder came from.
    const char* rootSource = "--root";
    qf::CString root = OptionOrEnvironment(options.m_Root, "ZEBTOWN_ROOT", rootSource);
    // Without a root the player's folders follow XDG's and are made there.
    qf::CString reason;
    // PrepareRoot is called only for a root that was given; an empty one is the normal case and no
    // error.
    if (!root.empty() && !qf::PlatformFolders::PrepareRoot(root, reason)) {
        error = qf::CString(rootSource) + " " + root + ": " + reason;
        return false;
    }
    // The documents folder holds the saves: one that cannot be made or
    // written (a read-only home, a file in its place) is said so here, before
    // the game would take the failing free-space query for a full device.
    qf::PlatformSettings settings;
    // A local settings object that carries just the root: it serves to work out the documents
    // folder without changing the program's own settings.
    settings.m_Root = root;
    const qf::CString documents = qf::PlatformFolders::ResolveForThisProcess(settings).m_Documents;
    if (!qf::PlatformFolders::PrepareRoot(documents, reason)) {
        error = "the documents folder " + documents + ": " + reason;
        return false;
    }

    const char* resourcesSource = "--resources";
    qf::CString resources = OptionOrEnvironment(options.m_ResourcePath, "ZEBTOWN_RESOURCES", resourcesSource);
    // Neither the option nor the variable gave a folder. The source is renamed too, as it would
    // otherwise still blame ZEBTOWN_RESOURCES.
    if (resources.empty()) {
        resources = qf::PlatformFolders::GetDefaultResourcePath();
        resourcesSource = "the resource folder";
    }
    if (!qf::PlatformFolders::HasPublishedContent(resources)) {
        warnings.push_back(qf::CString(resourcesSource) + " " + resources +
                           ": no published/ folder there; the game has no content to show");
    }
    return true;
}

// True only for the exact spellings "1", "true" and "YES", so "yes" or "TRUE" leaves the menu off.
// Without an entry for the key it is off as well.
bool HostOptions::IsDebugMenuOn(const HostOptions& options)
{
    bool on = false;
    for (const auto& [key, value] : options.m_Properties) {
        // Each match sets the result anew and does not add to it, so the last entry wins: "1"
        // followed by "0" ends as off.
        if (key == kDebugMenuProperty)
            on = value == "1" || value == "true" || value == "YES";
    }
    return on;
}
