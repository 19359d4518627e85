// Secrets kept inside readable files: a text sealed with this device's key
// (AES-256-GCM) stays text, "sealed:1:" followed by the Base64 of the nonce,
// the ciphertext and the tag, and only this device can open it again.
#pragma once

#include "qf/String.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qf {

class SealedText {
public:
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kNonceSize = 12;
    static constexpr size_t kTagSize = 16;
    // Names the format; it is authenticated with the ciphertext, so a value
    // cannot be passed off under another version.
    static constexpr char kPrefix[] = "sealed:1:";

    using Key = std::array<uint8_t, kKeySize>;
    // Where the device key comes from; nothing when there is none.
    using KeySource = std::function<std::optional<Key>()>;

    // Seals `plain` with this device's key; nothing when there is no key or
    // sealing fails, so that a caller never falls back to storing it plain.
    static std::optional<CString> Seal(const CString& plain);
    // Opens a value with this device's key. A value without the prefix is
    // returned unchanged (it was never sealed); a sealed one that does not
    // authenticate (another key, damaged, cut short, an unknown version)
    // opens to nothing, with one log line that leaves the value out.
    static std::optional<CString> Open(const CString& value);

    // The same with a given key. Every seal draws a fresh random nonce.
    static std::optional<CString> Seal(const Key& key, const CString& plain);
    static std::optional<CString> Open(const Key& key, const CString& value);

    // Whether `value` carries the sealed form's family prefix ("sealed:"),
    // whatever its version.
    static bool IsSealed(const CString& value);

    // Replaces where the device key comes from (null: the platform's key
    // file) and forgets the key loaded so far. For tests.
    static void SetKeySource(KeySource source);
};

} // namespace qf
