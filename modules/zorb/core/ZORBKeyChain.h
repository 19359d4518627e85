// The device's keychain as the SDK uses it: the device id kept across runs
// in three places tried in order, the maker's two shared access groups ("NA"
// and "ROW" in its logs) and the application's own ("Game specific"). Each
// place is one owner-only file of the SDK's Documents folder: this build has
// no keychain and no folder shared between the maker's games.
#pragma once

#include "zorb/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

class ZORBKeyChain {
public:
    // The maker's two shared access groups; none names the application's
    // own keychain.
    static constexpr const char* kNAAccessGroup = "7QZB4NA2.zebtown.keychain";
    static constexpr const char* kROWAccessGroup = "9RWX3KT1.zebtown.keychain";

    static ZORBKeyChain& getInstance();
    static void destroyInstance();

    // The id of the first place that holds one; nothing when none does.
    std::optional<std::string> getDeviceId() const;
    // Updates the id where a shared group holds one, else adds it to the
    // first shared group that takes it, else to the application's own.
    bool storeDeviceId(const std::string& id);
    // From the first place whose removal succeeds.
    bool removeDeviceId();

    // The primitives. The query every place shares: the item's class,
    // service and account.
    Value createKCDictionary() const;
    std::optional<std::vector<uint8_t>> checkExistingDataInKeychain(const std::optional<std::string>& accessGroup) const;
    // Adding fails where an item exists, updating where none does; both
    // before start-up names the SDK's folder.
    bool addDataInKeychain(const std::string& text, const std::optional<std::string>& accessGroup);
    bool updateDataInKeychain(const std::string& text, const std::optional<std::string>& accessGroup);
    // False when the place holds nothing.
    bool removeDataInKeychain(const std::optional<std::string>& accessGroup);

private:
    // Empty before start-up names the SDK's folder.
    static std::string FilePath(const std::optional<std::string>& accessGroup);
    bool Write(const std::string& text, const std::optional<std::string>& accessGroup);
};

} // namespace zorb
