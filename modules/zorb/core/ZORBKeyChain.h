// The device's keychain as the SDK uses it: one device id text kept across
// runs. The wire layer's keychain replaces this file-backed store; until then
// the id lives in one owner-only file of the SDK's Documents folder.
#pragma once

#include <optional>
#include <string>

namespace zorb {

class ZORBKeyChain {
public:
    static ZORBKeyChain& getInstance();

    // Nothing when no id is kept or the file cannot be read.
    std::optional<std::string> getDeviceId() const;
    // False when the id could not be written.
    bool storeDeviceId(const std::string& id);
    void removeDeviceId();

private:
    std::string FilePath() const;
};

} // namespace zorb
