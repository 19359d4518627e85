// A file of mode 0600, written whole, in the SDK's Documents folder.
#include "zorb/core/ZORBKeyChain.h"

#include "zorb/core/Preferences.h"

#include "qf/Platform.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorb {

namespace {
constexpr const char* kFileName = "keychain-deviceid";
}

ZORBKeyChain& ZORBKeyChain::getInstance() {
    static ZORBKeyChain keychain;
    return keychain;
}

std::string ZORBKeyChain::FilePath() const {
    return GetPreferenceFolder(false) + "/" + kFileName;
}

std::optional<std::string> ZORBKeyChain::getDeviceId() const {
    // Before start-up names the SDK's folder there is no keychain file, and
    // never one at the file system's root.
    if (GetPreferenceFolder(false).empty())
        return std::nullopt;
    std::ifstream file(FilePath(), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    std::string id = text.str();
    if (id.empty())
        return std::nullopt;
    return id;
}

bool ZORBKeyChain::storeDeviceId(const std::string& id) {
    if (GetPreferenceFolder(false).empty())
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(GetPreferenceFolder(false), ignored);
    return qf::Platform::ReplaceOwnerOnlyFile(qf::CString(FilePath().c_str()), id.data(), id.size());
}

void ZORBKeyChain::removeDeviceId() {
    if (GetPreferenceFolder(false).empty())
        return;
    std::remove(FilePath().c_str());
}

} // namespace zorb
