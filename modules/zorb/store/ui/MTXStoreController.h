// The object that owns the SDK store screens while they are open: their
// full-screen window over the game, the store screen, the text, error,
// image-name and help tables read from the bundle, the 40-a-second tick
// and the loading and error messages the SDK's hooks start. Main thread
// only.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/store/IMTXStoreController.h"

#include "viewkit/Timers.h"
#include "viewkit/View.h"
#include "viewkit/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

class MTXStoreViewController;

// The store's bundle folder (a path of the engine's file namespace).
inline constexpr const char* kStoreBundleFolder = "/published/sdk/store";
void SetStoreBundleFolder(std::string folder);
const std::string& GetStoreBundleFolder();

// The text of a loading kind's message: its screen-text key, or the fixed
// "Loading ..." for a kind the screens do not start.
const char* LoadingMessageKey(int kind);

class MTXStoreController : public IMTXStoreController {
public:
    // Remembers the status bar's orientation, makes the store screen and
    // a window of the screen's bounds.
    MTXStoreController();
    // The last tick's work: the status bar back as it was, the tick
    // stopped, the window off the screen. The screen and its views go on
    // the next turn of the main thread, as a view's action may be running.
    ~MTXStoreController() override;
    MTXStoreController(const MTXStoreController&) = delete;
    MTXStoreController& operator=(const MTXStoreController&) = delete;

    // The window shown over the game, then the start sequence.
    MTXStoreController& Enter();
    void startAnimation();
    // One tick: the screen's update.
    void Run();

    void loadJSONFiles();
    // The table of the store's language (else "en") in the file's list
    // under `key`; nothing for a missing or damaged file.
    std::optional<Value> getFileContents(const std::string& path, const std::string& key) const;
    std::optional<std::string> getString(const std::string& key) const;
    std::optional<std::string> getImageName(const std::string& key) const;
    // The error text of a result code, else the "-1111" text.
    std::string getErrorText(int resultCode) const;
    const std::string& getHelpText() const { return helpText; }

    // IMTXStoreController
    void startLoading(int kind) override;
    void stopLoading() override;
    void showError(int resultCode, bool reload) override;
    void showLowVersionMessage() override;
    bool HasListedItems() const override;
    void enterForeground() override;
    void enterBackground() override;
    void clearRestoreList() override;

    const std::shared_ptr<qf::ui::View>& window() const { return m_Window; }
    const std::shared_ptr<MTXStoreViewController>& storeView() const { return m_StoreView; }
    bool showingError() const { return m_ShowingError; }
    bool isRunning() const { return m_Timer != nullptr; }

    // Set by the opener.
    std::string context;
    std::vector<std::string> m_ExcludedItems;
    std::vector<Value> mRestoredData;
    int m_InitialHighlightRow = 0;
    // The categories, asked for once the first list has filled the
    // catalogue; -1 while none is awaited.
    int m_CatsRequestId = -1;
    bool m_bCatsAsked = false;

private:
    std::shared_ptr<qf::ui::View> m_Window;
    std::shared_ptr<MTXStoreViewController> m_StoreView;
    std::shared_ptr<qf::ui::Timer> m_Timer;
    std::string helpText;
    std::optional<Value> errorMessages;
    std::optional<Value> strings;
    std::optional<Value> imageNames;
    qf::ui::InterfaceOrientation prevOrientation;
    bool m_ShowingError = false;
};

// A table file's bytes (UTF-16 JSON): the table of `language` (else "en")
// in its list under `key`; nothing for bytes that hold none.
std::optional<Value> StoreTableFromBytes(const std::string& bytes, const std::string& key, const std::string& language);

// The entry of that name (without regard to case) of the zip archive in
// `data`; nothing when there is none.
std::optional<Value::Bytes> GetUnzipData(const Value::Bytes& data, const std::string& name);

// The open store's controller, when it is the SDK's own screens.
MTXStoreController* OpenMTXStoreController();

} // namespace zorb
