// One opening of the more-games panel: the identity values the panel page
// is asked with, the panel's strings in the player's language, its screen,
// and the page address. Main thread only.
#pragma once

#include "zorb/core/Value.h"
#include "zorb/store/PVQViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zorb {

// The panel's bundle files: the configuration "/pvqconfig_iphone.plist"
// (or "_ipad") names the strings file under "StringsFile".
inline constexpr const char* kPanelBundleFolder = "/published/zorb";

class PVQController {
public:
    // Null while no panel screen can be made.
    static std::unique_ptr<PVQController> init();

    void enterPVQ();
    void exitPVQ();
    void refreshView();
    void refreshViewAgain() { refreshView(); }
    // Reads the strings of the controller's language ("en" when the file
    // has none of it); empty when a file is missing.
    void loadJSONFiles();
    // The string dictionary of `language` in the UTF-16 JSON strings file
    // at `path`, falling back to "en"; empty when neither is there.
    static Value getFileContents(const std::string& path, const std::string& language);
    std::optional<std::string> getString(const std::string& key) const;
    // The panel page of `category`, shown by the screen.
    void loadWeb(const std::string& category);
    std::string PanelAddress(const std::string& category) const;
    // "W", "G" or "N", from the SDK's network type.
    static std::string getNetworkConnectionType();
    void logServer(int eventType, int keyType1, const std::string& value1, int keyType2, const std::string& value2);
    void onPostEventsDone();
    static std::string serverAddress();
    void showDictItems(const Value&) {}

    PVQViewController* pvqView() const { return m_PvqView.get(); }
    const Value& strings() const { return m_Strings; }

    int32_t mHardwareID = 0;
    int32_t mProductID = 0;
    int32_t mApplicationSellID = 0;
    std::string mLangCode;
    std::string mApplicationVersion;
    std::string mContext;
    std::string mTargetURL;
    bool exitedPVQ = false;
    // 1 on a tablet, 0 otherwise.
    int32_t mClientType = 0;
    int32_t mGameId = 0;
    bool openingBrowser = false;
    bool alertPresent = false;
    int32_t prevOrientation = 0;

private:
    PVQController() = default;

    std::unique_ptr<PVQViewController> m_PvqView;
    Value m_Strings;
};

// The folder of the panel's bundle files (a path of the engine's file
// namespace); the default unless set.
void SetPanelBundleFolder(std::string folder);
const std::string& GetPanelBundleFolder();

// UTF-16 bytes (a byte-order mark picks the order, else little-endian) as
// UTF-8; nothing for an odd length or a broken surrogate pair.
std::optional<std::string> Utf16ToUtf8(const std::string& bytes);

} // namespace zorb
