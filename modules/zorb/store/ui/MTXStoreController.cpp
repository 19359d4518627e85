// The store screens' controller: its tables, tick and messages.
#include "zorb/store/ui/MTXStoreController.h"

#include "zorb/core/BundleFile.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZipUtil.h"
#include "zorb/store/PVQController.h"
#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreLayout.h"
#include "zorb/store/ui/MTXStoreRequests.h"
#include "zorb/store/ui/MTXStoreViewController.h"

#include "viewkit/Device.h"
#include "viewkit/Window.h"

#include "qf/LogBuffer.h"

namespace zorb {

namespace {

qf::log::LogBuffer s_ControllerLog("zorb", nullptr, true, false);

// The configuration and tables are a few kilobytes; the help pages a few
// more.
constexpr size_t kLargestStoreFile = size_t(1) << 20;

// Made at first use, so the folder can be set or read during static initialization in any order.
std::string& BundleFolder()
{
    static std::string folder = kStoreBundleFolder;
    return folder;
}

// The configuration's value of `key`: one "key=value" a line, as the
// application's own property list.
std::string ConfigurationValue(const std::string& text, const std::string& key)
{
    // The last line with the key wins, and a key that is absent gives an empty text. Only the
    // first '=' divides a line, so "A = b=c" gives "b=c" for A.
    size_t from = 0;
    std::string found;
    // The carriage return is trimmed too, so files with Windows line ends read the same.
    auto trim = [](const std::string& value) {
        const size_t first = value.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            return std::string();
        return value.substr(first, value.find_last_not_of(" \t\r") - first + 1);
    };
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        const size_t equals = line.find('=');
        // A '#' marks a comment only in the first column; lines without '=' are passed over.
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        if (trim(line.substr(0, equals)) == key)
            found = trim(line.substr(equals + 1));
    }
    return found;
}

// A bundle file's name only: the configuration may not lead elsewhere.
bool IsPlainName(const std::string& name)
{
    // A key missing from the configuration arrives here as an empty name, so its table is left out
    // and the folder itself is not read as a file.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// A file that can't be read, is not valid UTF-16 or does not parse gives the same empty result;
// callers can't tell these apart.
std::optional<Value> ParseUtf16Json(const std::string& path)
{
    const std::optional<std::string> bytes = ReadBundleFile(path, kLargestStoreFile);
    const std::optional<std::string> text = bytes ? Utf16ToUtf8(*bytes) : std::nullopt;
    Value root;
    if (!text || !ParseJson(*text, root))
        return std::nullopt;
    return root;
}

// The first element of the list under `language` in the first entry that
// has it: the entry's table, or null when that entry's list is empty.
bool FirstTableOf(const Value& list, const std::string& language, const Value*& table)
{
    // The result says whether the language has an entry at all, not whether a table was found: the
    // search ends at the first entry, and `table` may still be null. Callers check both. The
    // pointer leads into `list` and is valid only as long as that is.
    for (const Value& entry : list.Elements()) {
        const Value* perLanguage = entry.IsDictionary() ? entry.Find(language) : nullptr;
        if (!perLanguage)
            continue;
        table = perLanguage->IsArray() ? perLanguage->At(0) : nullptr;
        return true;
    }
    return false;
}

std::optional<std::string> TextIn(const std::optional<Value>& table, const std::string& key)
{
    // A missing table, a missing key and a value that is not text all count as no text.
    const Value* value = table && table->IsDictionary() ? table->Find(key) : nullptr;
    if (!value || !value->IsText())
        return std::nullopt;
    return value->AsText();
}

} // namespace

// Takes effect at the next loadJSONFiles; tables already loaded are not read again.
void SetStoreBundleFolder(std::string folder)
{
    BundleFolder() = std::move(folder);
}

const std::string& GetStoreBundleFolder()
{
    return BundleFolder();
}

const char* LoadingMessageKey(int kind)
{
    // Null for an unknown kind, for which startLoading shows its own fixed text. The two stages of
    // buying share one message.
    switch (kind) {
    case kStoreLoadingItems:
        return "LoadingItems";
    case kStoreLoadingPurchase:
    case kStoreLoadingPaying:
        return "PurchasingItem";
    case kStoreLoadingDownload:
        return "DownloadingItem";
    case kStoreLoadingRestore:
        return "RestoringItems";
    default:
        return nullptr;
    }
}

MTXStoreController::MTXStoreController() : prevOrientation(qf::ui::Device::statusBarOrientation())
{
    // The window made here is only a screen-sized container. Nothing is visible or loaded until
    // Enter() puts it into the game's window. The status bar's orientation was saved first, to be
    // given back on leaving.
    m_StoreView = std::make_shared<MTXStoreViewController>(*this);
    const qf::ui::Rect screen = qf::ui::Device::screenBounds();
    m_Window = std::make_shared<qf::ui::View>(screen);
    m_Window->setUserInteractionEnabled(true);
    m_bMGLaunchedInternal = false;
    m_bAppPaused = false;
    m_InitialHighlightRow = 0;
}

MTXStoreController::~MTXStoreController()
{
    qf::ui::Device::setStatusBarOrientation(prevOrientation);
    // The timer's callback holds a bare `this`, so it has to stop before the object goes.
    if (m_Timer)
        m_Timer->invalidate();
    // The screen outlives this object through the timer below, so it must be told to stop using
    // its controller.
    m_StoreView->controllerGone();
    m_Window->removeFromSuperview();
    // A button's action may be what closed the store: its views live on
    // until this turn of the main thread is over.
    qf::ui::Timer::scheduledTimer(0.0, false, [window = m_Window, view = m_StoreView](qf::ui::Timer&) {});
    SBUnRegisterHandler(kSBOwnerStore);
    // Its release saves the item states.
    SetMTXStoreInfo(nullptr);
}

MTXStoreController& MTXStoreController::Enter()
{
    // Without a main window the store still starts, but its container is attached to nothing.
    if (const std::shared_ptr<qf::ui::Window> game = qf::ui::Window::mainWindow()) {
        game->addSubview(m_Window);
        game->bringSubviewToFront(m_Window);
    }
    m_Window->setHidden(false);
    startAnimation();
    return *this;
}

// The order matters: the tables come first because startLoading takes its message from them, and
// the screen is set up before its view is added and its list loaded. The first request is for the
// new items, matching the category the bar opens on.
void MTXStoreController::startAnimation()
{
    m_bLoadStoreFirstTime = true;
    loadJSONFiles();
    m_StoreView->initDlg();
    m_Window->addSubview(m_StoreView->view());
    m_StoreView->loadMtxProductsList();
    startLoading(kStoreLoadingItems);
    m_currRequestId = SBGetNewMTXItems(kSBOwnerStore);
    // The main queue fires timers while the table scrolls as at any other
    // time.
    m_Timer = qf::ui::Timer::scheduledTimer(0.025, true, [this](qf::ui::Timer&) { Run(); });
}

// One tick, 40 a second. The screen is updated first, then a requested exit is carried out, which
// makes this the last tick. The destructor gives back the orientation and stops the timer again,
// for a store closed without the flag.
void MTXStoreController::Run()
{
    m_StoreView->update();
    if (m_bExitFromStore) {
        qf::ui::Device::setStatusBarOrientation(prevOrientation);
        m_bExitFromStore = false;
        if (m_Timer)
            m_Timer->invalidate();
    }
}

void MTXStoreController::loadJSONFiles()
{
    const std::string configuration = LANDSCAPE_MODE ? "storeconfig.plist" : "storeconfig_port.plist";
    const std::optional<std::string> text = ReadBundleFile(BundleFolder() + "/" + configuration, kLargestStoreFile);
    // Logged, but not the end: with an empty configuration the names below come out empty, the
    // tables stay unset and lookups in them find nothing.
    if (!text || text->empty())
        PRINT_LOG("Error!!!!!!Default asset settings file not found: \"" + configuration + "\".");
    const std::string config = text.value_or(std::string());
    struct Table {
        const char* file;
        const char* key;
        std::optional<Value>* table;
    };
    // Ties the configuration's key for a file to the list inside that file and the member it
    // fills. A failed load clears the member, so no table from an earlier call is left behind.
    for (const Table& wanted : {Table{"ErrorMessagesFile", "strings", &errorMessages},
                                Table{"StringsFile", "strings", &strings},
                                Table{"ImageNamesFile", "image_names", &imageNames}}) {
        const std::string name = ConfigurationValue(config, wanted.file);
        const std::string path = BundleFolder() + "/" + name;
        *wanted.table = IsPlainName(name) ? getFileContents(path, wanted.key) : std::nullopt;
        if (!*wanted.table || wanted.table->value().Size() == 0)
            PRINT_LOG("Error!!!!!!Error messages file or targeted language not found: " + path);
    }
    // The help page has no English fallback: a language without one shows
    // no help.
    const std::string helpName = ConfigurationValue(config, "HelpTextFile");
    const std::string helpPath = BundleFolder() + "/" + helpName;
    const std::optional<Value> help = IsPlainName(helpName) ? ParseUtf16Json(helpPath) : std::nullopt;
    const MTXStoreInfo* info = mtxStoreInfo();
    // The page is looked up by the info's language, so without store info there is no help text.
    // The pointer leads into `help`, and the text is copied out below before that goes.
    const Value* page = help && help->IsDictionary() && info ? help->Find(info->m_LangCode) : nullptr;
    helpText = page && page->IsText() ? page->AsText() : std::string();
    if (!page)
        PRINT_LOG("Error!!!!!!Error messages file or targeted language not found: " + helpPath);
}

std::optional<Value> MTXStoreController::getFileContents(const std::string& path, const std::string& key) const
{
    const std::optional<std::string> bytes = ReadBundleFile(path, kLargestStoreFile);
    const MTXStoreInfo* info = mtxStoreInfo();
    // English is used while there is no store info to name a language.
    return bytes ? StoreTableFromBytes(*bytes, key, info ? info->m_LangCode : std::string("en")) : std::nullopt;
}

// Expects an object with a list under `key`, whose entries map a language to a list with the table
// first: {"strings": [{"en": [{...}]}]}. Asked for "fr", this finds no French entry and returns
// the English table.
std::optional<Value> StoreTableFromBytes(const std::string& bytes, const std::string& key, const std::string& language)
{
    const std::optional<std::string> text = Utf16ToUtf8(bytes);
    Value root;
    if (!text || !ParseJson(*text, root))
        return std::nullopt;
    const Value* list = root.IsDictionary() ? root.Find(key) : nullptr;
    if (!list || !list->IsArray())
        return std::nullopt;
    const Value* table = nullptr;
    // A language whose entry has no table falls back to English as one
    // without an entry does.
    if (!FirstTableOf(*list, language, table) || !table)
        FirstTableOf(*list, "en", table);
    // A first element that is there but is not a dictionary ends in no table, without the fallback
    // to English.
    if (!table || !table->IsDictionary())
        return std::nullopt;
    // Returned as a copy, because the pointer leads into `root`, which ends with this call.
    return *table;
}

std::optional<std::string> MTXStoreController::getString(const std::string& key) const
{
    return TextIn(strings, key);
}

std::optional<std::string> MTXStoreController::getImageName(const std::string& key) const
{
    return TextIn(imageNames, key);
}

std::string MTXStoreController::getErrorText(int resultCode) const
{
    // A code without its own text gets that of "-1111", and if the table lacks that too, an empty
    // one.
    if (std::optional<std::string> text = TextIn(errorMessages, std::to_string(resultCode)))
        return *text;
    return TextIn(errorMessages, "-1111").value_or(std::string());
}

void MTXStoreController::startLoading(int kind)
{
    // While the application is paused neither the state nor the message changes.
    if (m_bAppPaused)
        return;
    loadingState = kind;
    m_ShowingError = false;
    const char* key = LoadingMessageKey(kind);
    // A known kind whose text is missing shows an empty message; the fixed text is for unknown
    // kinds only.
    m_StoreView->showMessage(key ? getString(key).value_or(std::string()) : std::string("Loading ..."), false);
}

void MTXStoreController::stopLoading()
{
    // Read before the screen is called. A forced stop takes the message down but leaves the list
    // as it is.
    const bool forced = m_ForceStopLoading;
    m_StoreView->showMessage(std::nullopt, false);
    if (!forced)
        m_StoreView->loadMtxProductsList();
}

void MTXStoreController::showError(int resultCode, bool reload)
{
    if (m_bAppPaused)
        return;
    // Stays set until the next startLoading. The list is reloaded before the error is shown, so
    // the message is the last thing put up.
    m_ShowingError = true;
    const std::string text = getErrorText(resultCode);
    if (reload)
        m_StoreView->loadMtxProductsList();
    m_StoreView->showMessage(text, true);
}

void MTXStoreController::showLowVersionMessage()
{
    m_StoreView->showMessage(getString("LowVersionMsg").value_or(std::string()), true);
}

bool MTXStoreController::HasListedItems() const
{
    const MTXStoreInfo* info = mtxStoreInfo();
    return info && info->mtxItemsList && !info->mtxItemsList->empty();
}

void MTXStoreController::enterForeground()
{
    // Coming back also ends a loading message and, unless the stop is forced, reloads the list.
    m_Window->setHidden(false);
    stopLoading();
}

void MTXStoreController::enterBackground()
{
    // Saved already here because the system may end an application in the background without
    // running the destructor, which saves otherwise.
    if (MTXStoreInfo* info = mtxStoreInfo())
        info->SaveStatusData();
}

void MTXStoreController::clearRestoreList()
{
    m_StoreView->clearRestoreList();
}

std::optional<Value::Bytes> GetUnzipData(const Value::Bytes& data, const std::string& name)
{
    if (data.empty())
        return std::nullopt;
    ZipUtil zip;
    return zip.GetFileData(data, name);
}

MTXStoreController* OpenMTXStoreController()
{
    // Null when no store is open or the open one is of another class, so callers have to test the
    // result.
    return dynamic_cast<MTXStoreController*>(OpenStoreController());
}

} // namespace zorb
