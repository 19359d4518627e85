// The device's identifiers as the controller reads, hashes and keeps them.
#include "zorb/core/CoreController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ZORBKeyChain.h"

#include "qf/Platform.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zorb {

namespace {

// Obtains, formats and keeps the identifiers that tell this device apart. Raw bytes from the
// link-layer address, the random generator or a digest all pass through one hexadecimal encoder.
// The random id lives in the keychain, while the server's id lives in a preference file as an
// archived text Value, with a copy in the controller. Failures come back as an empty string or no
// value, so callers must test for those. The carrier code and scheme checks are free functions
// that take their inputs as arguments; the controller's methods only supply this machine's values.
constexpr const char* kDeviceIdKey = "VNDeviceId";
constexpr const char* kRandomDeviceIdPrefix = "233533342F2D";

std::string HexOf(const unsigned char* bytes, size_t size, bool upper) {
    static const char kLower[] = "0123456789abcdef";
    static const char kUpper[] = "0123456789ABCDEF";
    const char* digits = upper ? kUpper : kLower;
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High four bits first, so the byte 0x4F becomes "4F"; unsigned bytes keep the index
        // within 0 to 15.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

std::string Digest(const EVP_MD* kind, std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // On success `size` holds the digest's real length, 32 bytes for SHA-256, which gives 64
    // digits. A failure yields an empty string that the callers pass on.
    if (EVP_Digest(text.data(), text.size(), digest, &size, kind, nullptr) != 1)
        return std::string();
    return HexOf(digest, size, false);
}

// A version-4 UUID's 32 hex digits, upper case, without "-".
std::string NewUuidHex() {
    unsigned char bytes[16];
    // Without this check a failed call would turn an unfilled buffer into an id.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return std::string();
    // Sets the version digit and keeps the low bits: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Sets the variant bits to binary 10: 0xFF becomes 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    return HexOf(bytes, sizeof bytes, true);
}

std::string Padded(const std::string& code) {
    // The length test must come first because the subtraction is unsigned. "12" becomes "012", an
    // empty code "000", and "1234" stays whole.
    return code.size() >= 3 ? code : std::string(3 - code.size(), '0') + code;
}

} // namespace

CoreController& CoreController::Get() {
    static CoreController controller;
    return controller;
}

std::optional<std::string> CoreController::getUDID() const {
    return std::nullopt;
}

std::string CoreController::getMACAddress(bool hash) const {
    const std::vector<uint8_t> address = qf::Platform::GetLinkLayerAddress();
    // Returning before the hash keeps the digest of an empty text from passing for an identifier.
    if (address.size() != 6)
        return std::string();
    // Twelve digits, five hyphens and the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1], address[2], address[3],
                  address[4], address[5]);
    // The hash covers the formatted text, not the six raw bytes, so changing case or separator
    // would change the resulting identifier.
    return hash ? encryptData(text) : std::string(text);
}

std::string CoreController::encryptData(std::string_view text) {
    const std::string hashed = Digest(EVP_sha256(), text);
    // The hash is the more-games guest login's password: its length only.
    PRINT_LOG("Encrypted MAC Address: " + std::to_string(hashed.size()) + " characters");
    return hashed;
}

std::string CoreController::getRandomDeviceId() {
    // A kept id is returned as it is, without touching the user info.
    if (std::optional<std::string> kept = ZORBKeyChain::getInstance().getDeviceId())
        return *kept;
    const std::string uuid = NewUuidHex();
    // Leaves before anything is stored, so a bare prefix is never kept as an id.
    if (uuid.empty())
        return std::string();
    const std::string id = kRandomDeviceIdPrefix + uuid;
    PRINT_LOG("UUId: " + uuid);
    PRINT_LOG("Custom Device Id: " + id);
    mtxUserInfo().m_DeviceId = id;
    ZORBKeyChain::getInstance().storeDeviceId(id);
    return id;
}

std::optional<std::string> CoreController::getCachedVNDeviceId() const {
    std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kDeviceIdKey, false);
    if (!bytes || bytes->empty())
        return std::nullopt;
    Value id;
    // The order matters: the text is read only once decoding worked and the value is known to be
    // text.
    if (!UnarchiveValue(bytes->data(), bytes->size(), id) || !id.IsText() || id.AsText().empty())
        return std::nullopt;
    return id.AsText();
}

void CoreController::storeVNDeviceId(std::string_view id) {
    if (id.empty())
        return;
    // Set before archiving, so this run has the id even when archiving yields nothing.
    mVNDeviceId = std::string(id);
    std::vector<uint8_t> archived = ArchiveValue(Value::MakeText(std::string(id)));
    if (!archived.empty())
        SavePreferences(archived, kDeviceIdKey, false, false);
}

void CoreController::removeCachedVNDeviceId() {
    // Both copies must go, or the id would survive in one of them.
    mVNDeviceId.reset();
    ClearPreferences(kDeviceIdKey, false);
}

std::string CoreController::getCarrierName() const {
    // A machine without a cellular subscription knows none of the three.
    const std::optional<std::string> none;
    PRINT_LOG("MCC Code: \nMNC Code: \nCarrier Name: ");
    // With all three missing the result is "000000".
    const std::string code = FormatCarrierCode(none, none, none);
    PRINT_LOG("Returning Carrier Name: " + code);
    return code;
}

bool CoreController::checkURLSchemes(int productId, int sellId) const {
    return CheckURLSchemesIn(ApplicationProperty("CFBundleURLTypes"), productId, sellId);
}

std::string FormatCarrierCode(const std::optional<std::string>& countryCode,
                              const std::optional<std::string>& networkCode,
                              const std::optional<std::string>& carrierName) {
    const std::string country = countryCode ? Padded(*countryCode) : "000";
    std::string network;
    // A non-empty network code wins over the name. An empty one is padded to "000" when there is
    // no name, otherwise the name decides. For example "310" and "4" give "310004".
    if ((networkCode && !networkCode->empty()) || (networkCode && !carrierName))
        network = Padded(*networkCode);
    else if (carrierName && *carrierName == "Verizon")
        network = "012";
    else
        network = "000";
    return country + network;
}

bool CheckURLSchemesIn(std::string_view schemes, int productId, int sellId) {
    // Compares whole comma-separated entries with outer spaces trimmed: "vn12, vn345" holds
    // "vn345" but not "vn34".
    auto holds = [&](const std::string& wanted) {
        size_t start = 0;
        // Equality is allowed because a trailing comma leaves `start` at the size, where substr
        // still validly gives an empty entry.
        while (start <= schemes.size()) {
            size_t end = schemes.find(',', start);
            std::string_view scheme = schemes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            while (!scheme.empty() && scheme.front() == ' ')
                scheme.remove_prefix(1);
            while (!scheme.empty() && scheme.back() == ' ')
                scheme.remove_suffix(1);
            if (scheme == wanted)
                return true;
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        return false;
    };
    const std::string product = "vn" + std::to_string(productId);
    const std::string sell = "vn" + std::to_string(sellId);
    // Checked first, so when both schemes are absent only this one is logged.
    if (!holds(product)) {
        PRINT_LOG(product + " URL scheme is not defined in Info.plist.");
        return false;
    }
    if (!holds(sell)) {
        PRINT_LOG(sell + " URL scheme is not defined in Info.plist");
        return false;
    }
    return true;
}

std::string GetHardwareVersion() {
    qf::CString machine = qf::Platform::GetHardwareMachine();
    return std::string(machine.data(), machine.size());
}

std::string ReturnMD5Hash(std::string_view text) {
    return Digest(EVP_md5(), text);
}

} // namespace zorb
