// The SDK's request controller. This file holds what it knows of the device:
// the identifiers it sends and how each is read, hashed, kept and removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorb {

class CoreController {
public:
    // The process's controller.
    static CoreController& Get();

    // Device identity.
    // No unique device identifier exists here (as on newer devices): nothing.
    std::optional<std::string> getUDID() const;
    // The link-layer address "%02X-…" of the first interface that is not a
    // loopback one, SHA-256 hashed with `hash`; empty (never hashed) when the
    // machine has none.
    std::string getMACAddress(bool hash) const;
    // SHA-256 of `text` as 64 lower-case hexadecimal digits. Only the hash is
    // logged: the address it hides is not.
    static std::string encryptData(std::string_view text);
    // The keychain's random device id, or a new one ("233533342F2D" and a
    // fresh UUID in upper-case hex without "-", 44 characters) kept in the
    // keychain and the user info.
    std::string getRandomDeviceId();
    // The device id the server issued, from the "VNDeviceId" preference file.
    std::optional<std::string> getCachedVNDeviceId() const;
    // Empty ids are ignored, so a failed answer never erases a cached one.
    void storeVNDeviceId(std::string_view id);
    void removeCachedVNDeviceId();
    void setDeviceId() {}
    // The subscriber's country and network codes, three digits each.
    std::string getCarrierName() const;
    // The application's first URL type must hold "vn<productId>" and
    // "vn<sellId>"; false, logged, when it does not (the SDK then stops).
    bool checkURLSchemes(int productId, int sellId) const;

    std::optional<std::string> mUDIDString;
    std::optional<std::string> mMACAddress;
    std::optional<std::string> mRandomDeviceId;
    std::optional<std::string> mVNDeviceId;
};

// The carrier code of a country code, a network code and a carrier name,
// each possibly missing.
std::string FormatCarrierCode(const std::optional<std::string>& countryCode,
                              const std::optional<std::string>& networkCode,
                              const std::optional<std::string>& carrierName);
// The schemes check over the first URL type's schemes.
bool CheckURLSchemesIn(std::string_view schemes, int productId, int sellId);

// The hardware model text ("hw.machine").
std::string GetHardwareVersion();
// MD5 of the UTF-8 bytes of `text` as 32 lower-case hexadecimal digits.
std::string ReturnMD5Hash(std::string_view text);

} // namespace zorb
