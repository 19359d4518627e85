// The panel controller's strings come from a UTF-16 JSON file named by the
// panel's configuration; its page address carries the identity values the
// more-games service picks the games by.
#include "zorb/store/PVQController.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbWire.h"
#include "zorb/core/BundleFile.h"
#include "zorb/store/MoreGamesPanel.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace zorb {

namespace {

// The panel's configuration and strings are a few kilobytes.
constexpr size_t kLargestPanelFile = size_t(1) << 20;

PVQViewFactory& ViewFactory()
{
    // Built at first use, so it does not depend on the order in which other files' globals are set
    // up. It stays empty until a factory is set, and until then no panel can open.
    static PVQViewFactory factory;
    return factory;
}

std::string& BundleFolder()
{
    static std::string folder = kPanelBundleFolder;
    return folder;
}

// The configuration's value of `key`: one "key=value" a line, as the
// application's own property list.
std::string ConfigurationValue(const std::string& text, const std::string& key)
{
    size_t from = 0;
    std::string found;
    // The "<=" lets a last line without a line break through. After it, from is one past the size
    // and the loop ends; a text that ends in a break gives one empty line more, which is skipped.
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Split at the first "=", so a value may contain further ones.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        auto trim = [](std::string value) {
            const size_t first = value.find_first_not_of(" \t");
            if (first == std::string::npos)
                return std::string();
            return value.substr(first, value.find_last_not_of(" \t") - first + 1);
        };
        // The search goes on after a match, so the last line with the key wins.
        if (trim(line.substr(0, equals)) == key)
            found = trim(line.substr(equals + 1));
    }
    return found;
}

// The first entry of `language` in the file's "strings" list: the first
// element of its list.
const Value* StringsOf(const Value& root, const std::string& language)
{
    // The result points into root and is valid only as long as root is.
    const Value* list = root.IsDictionary() ? root.Find("strings") : nullptr;
    if (!list || !list->IsArray())
        return nullptr;
    for (const Value& entry : list->Elements()) {
        const Value* perLanguage = entry.IsDictionary() ? entry.Find(language) : nullptr;
        if (!perLanguage)
            continue;
        // An entry that names the language but holds no usable list ends the search; later entries
        // of the same language are not tried.
        if (!perLanguage->IsArray() || perLanguage->Size() == 0)
            return nullptr;
        return &perLanguage->Elements().front();
    }
    return nullptr;
}

// The country of the current locale ("en_GB.UTF-8" gives "GB").
std::string LocaleCountry()
{
    // The first variable that is set and not empty decides, even when it names no country:
    // LC_ALL=C gives an empty result although LANG may hold "en_GB".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string locale = value;
        // Cuts the encoding or modifier: "de_DE@euro" becomes "de_DE". With neither present, the
        // whole text is kept.
        locale = locale.substr(0, locale.find_first_of(".@"));
        const size_t underscore = locale.find('_');
        return underscore == std::string::npos ? std::string() : locale.substr(underscore + 1);
    }
    return std::string();
}

} // namespace

void SetPVQViewFactory(PVQViewFactory factory)
{
    ViewFactory() = std::move(factory);
}

std::unique_ptr<PVQViewController> MakePVQView()
{
    // Without a factory the result is null and nothing is called, which init passes on to its
    // caller.
    return ViewFactory() ? ViewFactory()() : nullptr;
}

bool IsPVQViewFactoryInstalled()
{
    return static_cast<bool>(ViewFactory());
}

void SetPanelBundleFolder(std::string folder)
{
    BundleFolder() = folder.empty() ? std::string(kPanelBundleFolder) : std::move(folder);
}

const std::string& GetPanelBundleFolder()
{
    return BundleFolder();
}

std::optional<std::string> Utf16ToUtf8(const std::string& bytes)
{
    // An even size is also what lets unit read the byte after i without a check of its own.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    size_t at = 0;
    bool bigEndian = false;
    if (bytes.size() >= 2) {
        const unsigned char a = static_cast<unsigned char>(bytes[0]);
        const unsigned char b = static_cast<unsigned char>(bytes[1]);
        if (a == 0xFE && b == 0xFF) {
            bigEndian = true;
            at = 2;
        } else if (a == 0xFF && b == 0xFE) {
            at = 2;
        }
    }
    auto unit = [&](size_t i) {
        const unsigned first = static_cast<unsigned char>(bytes[i]);
        const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string text;
    text.reserve(bytes.size() / 2);
    while (at < bytes.size()) {
        uint32_t code = unit(at);
        at += 2;
        // A low surrogate may only follow a high one, and those are consumed together below, so
        // one met here stands alone.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (at >= bytes.size())
                return std::nullopt;
            const uint32_t low = unit(at);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            at += 2;
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            // The shift binds tighter than the "|": 0xE9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 =
            // A9.
            text += char(0xC0 | code >> 6);
            text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // Three bytes for the rest of the basic plane: 0x20AC gives E2 82 AC. Surrogates
            // cannot get here, as they were refused or joined above.
            text += char(0xE0 | code >> 12);
            text += char(0x80 | (code >> 6 & 0x3F));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xF0 | code >> 18);
            text += char(0x80 | (code >> 12 & 0x3F));
            text += char(0x80 | (code >> 6 & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

std::unique_ptr<PVQController> PVQController::init()
{
    std::unique_ptr<PVQViewController> view = MakePVQView();
    if (!view)
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<PVQController> controller(new PVQController);
    // Asked before the view is moved into the controller. The answer selects the configuration
    // file and decides whether the address has a category.
    controller->mClientType = view->IsTablet() ? 1 : 0;
    controller->m_PvqView = std::move(view);
    return controller;
}

void PVQController::enterPVQ()
{
    // The language, ids and context must be set before this call. The strings are loaded first, so
    // the view finds them when initPVQView hands it the controller.
    loadJSONFiles();
    m_PvqView->initPVQView(*this);
    refreshView();
    logServer(kMoreGamesOpenedEvent, kMoreGamesContextKeyType, mContext, 0, std::string());
}

void PVQController::exitPVQ()
{
    exitedPVQ = true;
    // The page copy is taken while the view is still in its window.
    m_PvqView->savePageCopy();
    m_PvqView->RemoveFromWindow();
}

void PVQController::refreshView()
{
    // Removing first makes this usable both for a first showing and for a view that is already
    // shown.
    m_PvqView->RemoveFromWindow();
    m_PvqView->ShowInWindow();
}

void PVQController::loadJSONFiles()
{
    const std::string configuration =
        std::string("/pvqconfig") + (mClientType == 1 ? "_ipad" : "_iphone") + ".plist";
    const std::optional<std::string> text = ReadBundleFile(BundleFolder() + configuration, kLargestPanelFile);
    // A missing or empty configuration does not stop the opening; the panel goes on with no
    // strings, and getString then answers nothing.
    if (!text || text->empty()) {
        PRINT_LOG("Error!!!!!!Default asset settings file not found: \"" + configuration + "\".");
        m_Strings = Value::MakeDictionary();
        return;
    }
    const std::string stringsFile = ConfigurationValue(*text, "StringsFile");
    // A bundle file's name only: the configuration may not lead elsewhere.
    const bool plainName = !stringsFile.empty() && stringsFile.find('/') == std::string::npos && stringsFile != "." &&
                           stringsFile != "..";
    const std::string path = BundleFolder() + "/" + stringsFile;
    m_Strings = plainName ? getFileContents(path, mLangCode) : Value::MakeDictionary();
    // Reached for a refused name too, so the path in the log need not be one that was tried.
    if (m_Strings.Size() == 0)
        PRINT_LOG("Error!!!!!!Error messages file or targeted language not found: " + path);
}

Value PVQController::getFileContents(const std::string& path, const std::string& language)
{
    const std::optional<std::string> bytes = ReadBundleFile(path, kLargestPanelFile);
    const std::optional<std::string> text = bytes ? Utf16ToUtf8(*bytes) : std::nullopt;
    Value root;
    // A missing file, broken UTF-16 and text that is not JSON all end the same way, as an empty
    // dictionary.
    if (!text || !ParseJson(*text, root))
        return Value::MakeDictionary();
    // The fallback is for the whole language and not for single keys: a key missing from an
    // existing "fr" entry is not looked up in "en".
    const Value* strings = StringsOf(root, language);
    if (!strings)
        strings = StringsOf(root, "en");
    // Returned as a value of its own, since strings points into the local root.
    return strings && strings->IsDictionary() ? *strings : Value::MakeDictionary();
}

std::optional<std::string> PVQController::getString(const std::string& key) const
{
    const Value* value = m_Strings.IsDictionary() ? m_Strings.Find(key) : nullptr;
    // A value that is not text counts as missing, so callers have one case to handle.
    if (!value || !value->IsText())
        return std::nullopt;
    return value->AsText();
}

std::string PVQController::PanelAddress(const std::string& category) const
{
    char size[64];
    // Sizes are rounded to whole numbers, so 320.0 is written as 320. The fixed parts take 15
    // characters and the ending zero one, which leaves 48 of the 64 for the digits.
    std::snprintf(size, sizeof size, "&width=%.0f&height=%.0f", m_PvqView->GetWidth(), m_PvqView->GetHeight());
    std::string url = serverAddress() + "/tarnix-iphone-gameframe/moregames.jsp?gameid=" + std::to_string(mGameId) +
                      "&gamelocale=" + mLangCode + "&country=" + LocaleCountry() +
                      "&vndeviceid=" + CoreController::Get().GetDeviceId() +
                      "&sellid=" + std::to_string(mApplicationSellID) + size +
                      "&deviceId=" + std::to_string(mHardwareID);
    // On a tablet the category is left out of the address, so loadWeb asks for the same page
    // whichever one it is given.
    if (mClientType != 1)
        url += "&cat=" + category;
    return url;
}

void PVQController::loadWeb(const std::string& category)
{
    const std::string url = PanelAddress(category);
    PRINT_LOG("PVQ: Load Web: URL: " + url);
    m_PvqView->displayWebView(url);
}

std::string PVQController::getNetworkConnectionType()
{
    const std::string type = ZorbWire().GetNetworkConnectionType();
    // Other types, an empty one included, are reported as "N".
    if (type == "W" || type == "G")
        return type;
    return "N";
}

void PVQController::logServer(int eventType, int keyType1, const std::string& value1, int keyType2,
                              const std::string& value2)
{
    // Stamped with the time of this call, in whole seconds.
    LogVNServer(eventType, keyType1, value1, keyType2, value2, static_cast<double>(std::time(nullptr)));
}

void PVQController::onPostEventsDone()
{
    m_PvqView->openTargetURL();
}

std::string PVQController::serverAddress()
{
    return GetMoreGamesServerAddress();
}

} // namespace zorb
