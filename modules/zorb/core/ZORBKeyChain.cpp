/*
 * Keeps a device id in files of the SDK's preference folder, one file for each place an item can
 * live. Reading, adding and updating share one existence check that reads the file itself, so no
 * id is cached between calls, and a missing, empty or oversized file counts as no item. Adding and
 * updating differ only in what that check must say before both reach the same write. While the
 * preference folder is unnamed, paths are empty and these calls fail.
 */
#include "zorb/core/ZORBKeyChain.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Preferences.h"

#include "qf/Platform.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace zorb {

namespace {

// The file of each place. The first shared group's is the one earlier
// builds kept the id in, so that a kept id still comes back.
constexpr const char* kNAFileName = "keychain-deviceid";
constexpr const char* kROWFileName = "keychain-deviceid-row";
constexpr const char* kOwnFileName = "keychain-deviceid-app";
// A device id is short; a longer file is not one.
constexpr std::streamsize kLargestItem = 4096;

std::unique_ptr<ZORBKeyChain>& Instance()
{
    static std::unique_ptr<ZORBKeyChain> s_Instance;
    return s_Instance;
}

} // namespace

ZORBKeyChain& ZORBKeyChain::getInstance()
{
    if (!Instance())
        Instance() = std::make_unique<ZORBKeyChain>();
    return *Instance();
}

// References from getInstance dangle after this, and the next call builds a new object. The stored
// id is unaffected, since it lives in the files.
void ZORBKeyChain::destroyInstance()
{
    Instance().reset();
}

std::string ZORBKeyChain::FilePath(const std::optional<std::string>& accessGroup)
{
    const std::string& folder = GetPreferenceFolder(false);
    if (folder.empty())
        return {};
    if (!accessGroup)
        return folder + "/" + kOwnFileName;
    // Any group other than kNAAccessGroup maps to the ROW file, so a further group would need its
    // own case here.
    return folder + "/" + (*accessGroup == kNAAccessGroup ? kNAFileName : kROWFileName);
}

Value ZORBKeyChain::createKCDictionary() const
{
    Value query = Value::MakeDictionary();
    query.SetText("class", "genericPassword");
    query.SetText("service", "VNDeviceId");
    query.SetText("account", "VNDeviceId");
    return query;
}

std::optional<std::vector<uint8_t>> ZORBKeyChain::checkExistingDataInKeychain(
    const std::optional<std::string>& accessGroup) const
{
    const std::string path = FilePath(accessGroup);
    if (path.empty())
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // One byte more than the limit is asked for, so that a file of exactly 4096 bytes is accepted
    // and a longer one is noticed without reading all of it.
    std::vector<uint8_t> bytes(static_cast<size_t>(kLargestItem) + 1);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::streamsize read = file.gcount();
    if (read <= 0 || read > kLargestItem)
        return std::nullopt;
    bytes.resize(size_t(read));
    return bytes;
}

// Refuses the texts that checkExistingDataInKeychain would not read back, empty or over 4096
// bytes, so a successful write is not then taken for a missing item.
bool ZORBKeyChain::Write(const std::string& text, const std::optional<std::string>& accessGroup)
{
    const std::string path = FilePath(accessGroup);
    if (path.empty() || text.empty() || std::streamsize(text.size()) > kLargestItem)
        return false;
    // An error here is ignored because the result of the file write below is what callers get.
    std::error_code ignored;
    std::filesystem::create_directories(GetPreferenceFolder(false), ignored);
    return qf::Platform::ReplaceOwnerOnlyFile(qf::CString(path.c_str()), text.data(), text.size());
}

// A file that is empty or too long counts as no item, so adding replaces it instead of failing.
bool ZORBKeyChain::addDataInKeychain(const std::string& text, const std::optional<std::string>& accessGroup)
{
    if (checkExistingDataInKeychain(accessGroup))
        return false;
    return Write(text, accessGroup);
}

bool ZORBKeyChain::updateDataInKeychain(const std::string& text, const std::optional<std::string>& accessGroup)
{
    if (!checkExistingDataInKeychain(accessGroup))
        return false;
    return Write(text, accessGroup);
}

bool ZORBKeyChain::removeDataInKeychain(const std::optional<std::string>& accessGroup)
{
    const std::string path = FilePath(accessGroup);
    return !path.empty() && std::remove(path.c_str()) == 0;
}

std::optional<std::string> ZORBKeyChain::getDeviceId() const
{
    // The order decides which id wins when several places hold one, and storeDeviceId relies on
    // it.
    const struct {
        std::optional<std::string> group;
        const char* found;
    } places[] = {
        {kNAAccessGroup, "ZORBKeyChain::Device Id Found in NA Keychain"},
        {kROWAccessGroup, "ZORBKeyChain::Device Id Found in ROW Keychain"},
        {std::nullopt, "ZORBKeyChain::Device Id Found in Game specific Keychain"},
    };
    for (const auto& place : places) {
        if (std::optional<std::vector<uint8_t>> data = checkExistingDataInKeychain(place.group)) {
            PRINT_LOG(place.found);
            return std::string(data->begin(), data->end());
        }
    }
    return std::nullopt;
}

// A shared group that already holds an id is updated and its result returned, with no fallback if
// that write fails. Otherwise the id is added to the first place that accepts it. If only the
// application's own place holds an old id, the new one goes to NA and the old one stays, but
// getDeviceId looks in NA first and so returns the new one.
bool ZORBKeyChain::storeDeviceId(const std::string& id)
{
    if (checkExistingDataInKeychain(kNAAccessGroup)) {
        PRINT_LOG("ZORBKeyChain::Updating Device Id in NA Keychain");
        return updateDataInKeychain(id, kNAAccessGroup);
    }
    if (checkExistingDataInKeychain(kROWAccessGroup)) {
        PRINT_LOG("ZORBKeyChain::Updating Device Id in ROW Keychain");
        return updateDataInKeychain(id, kROWAccessGroup);
    }
    if (addDataInKeychain(id, kNAAccessGroup)) {
        PRINT_LOG("ZORBKeyChain::Added Device Id in NA Keychain");
        return true;
    }
    if (addDataInKeychain(id, kROWAccessGroup)) {
        PRINT_LOG("ZORBKeyChain::Added Device Id in ROW Keychain");
        return true;
    }
    if (!checkExistingDataInKeychain(std::nullopt)) {
        if (!addDataInKeychain(id, std::nullopt))
            return false;
        PRINT_LOG("ZORBKeyChain::Added Device Id in Game Specific Keychain");
        return true;
    }
    PRINT_LOG("ZORBKeyChain::Updating Device Id in Game Specific Keychain");
    return updateDataInKeychain(id, std::nullopt);
}

// The || stops at the first success, so one call clears one place. If NA and ROW both hold an id,
// ROW's remains and getDeviceId then returns it.
bool ZORBKeyChain::removeDeviceId()
{
    return removeDataInKeychain(kNAAccessGroup) || removeDataInKeychain(kROWAccessGroup) ||
           removeDataInKeychain(std::nullopt);
}

} // namespace zorb
