// Sealing and opening texts with AES-256-GCM through OpenSSL's EVP interface,
// and the device key, loaded once from the platform.
#include "qf/SealedText.h"

#include "qf/Base64.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace qf {

namespace {

constexpr std::string_view kSealedFamilyPrefix = "sealed:";
constexpr std::string_view kSealedPrefix = SealedText::kPrefix;
// Far above any token; keeps every length inside OpenSSL's int sizes.
constexpr size_t kSealedMaxPlainSize = size_t(INT_MAX) / 4;

struct SealedCipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using SealedCipherContext = std::unique_ptr<EVP_CIPHER_CTX, SealedCipherContextFree>;

struct SealedKeyState {
    std::mutex m_Lock;
    SealedText::KeySource m_Source;
    std::optional<SealedText::Key> m_Key;
};

SealedKeyState& SealedKeys()
{
    // Never destroyed: a save written while the process exits may still seal.
    static SealedKeyState* s_State = new SealedKeyState;
    return *s_State;
}

// The device key, loaded on first use. A failed load is tried again on the
// next use: the documents folder may become writable later.
std::optional<SealedText::Key> SealedDeviceKey()
{
    SealedKeyState& state = SealedKeys();
    std::lock_guard<std::mutex> lock(state.m_Lock);
    if (!state.m_Key)
        state.m_Key = state.m_Source ? state.m_Source() : Platform::GetSealingKey();
    return state.m_Key;
}

bool SealedStartsWith(const CString& value, std::string_view prefix)
{
    return value.size() >= prefix.size() && std::memcmp(value.data(), prefix.data(), prefix.size()) == 0;
}

const unsigned char* SealedBytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

std::optional<CString> SealedRefuse(const char* reason)
{
    // The value itself never enters the log: it may be a secret.
    log::warn.GetStream() << "SealedText: a sealed value does not open (" << reason << ")\n";
    return std::nullopt;
}

} // namespace

std::optional<CString> SealedText::Seal(const CString& plain)
{
    const std::optional<Key> key = SealedDeviceKey();
    if (!key) {
        log::warn.GetStream() << "SealedText: no device key, nothing sealed\n";
        return std::nullopt;
    }
    return Seal(*key, plain);
}

std::optional<CString> SealedText::Open(const CString& value)
{
    if (!SealedStartsWith(value, kSealedFamilyPrefix))
        return value;
    const std::optional<Key> key = SealedDeviceKey();
    if (!key)
        return SealedRefuse("no device key");
    return Open(*key, value);
}

std::optional<CString> SealedText::Seal(const Key& key, const CString& plain)
{
    if (plain.size() > kSealedMaxPlainSize)
        return std::nullopt;
    // A fresh nonce for every seal: a counter kept in a file would repeat
    // after that file is restored from a copy.
    CString sealed(kNonceSize + plain.size() + kTagSize, '\0');
    unsigned char* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    unsigned char* body = nonce + kNonceSize;
    if (RAND_bytes(nonce, int(kNonceSize)) != 1)
        return std::nullopt;
    SealedCipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finished = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, SealedBytes(kSealedPrefix.data()),
                          int(kSealedPrefix.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), body, &written, SealedBytes(plain.data()), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), body + written, &finished) != 1 ||
        size_t(written + finished) != plain.size() ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), body + plain.size()) != 1)
        return std::nullopt;
    CString text;
    base64::Encode(sealed, text);
    return CString(kSealedPrefix.data(), kSealedPrefix.size()) + text;
}

std::optional<CString> SealedText::Open(const Key& key, const CString& value)
{
    if (!SealedStartsWith(value, kSealedFamilyPrefix))
        return value;
    if (!SealedStartsWith(value, kSealedPrefix))
        return SealedRefuse("unknown version");
    CString sealed;
    if (base64::Decode(value.substr(kSealedPrefix.size()), sealed) < 0)
        return SealedRefuse("not Base64");
    if (sealed.size() < kNonceSize + kTagSize || sealed.size() - kNonceSize - kTagSize > kSealedMaxPlainSize)
        return SealedRefuse("wrong length");
    const size_t plainSize = sealed.size() - kNonceSize - kTagSize;
    const unsigned char* nonce = SealedBytes(sealed.data());
    const unsigned char* body = nonce + kNonceSize;
    // The tag is handed over as writable memory, as the interface wants.
    unsigned char tag[kTagSize];
    std::memcpy(tag, body + plainSize, kTagSize);
    CString plain(plainSize, '\0');
    unsigned char* out = reinterpret_cast<unsigned char*>(plain.data());
    SealedCipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finished = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &written, SealedBytes(kSealedPrefix.data()),
                          int(kSealedPrefix.size())) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &written, body, int(plainSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag) != 1)
        return SealedRefuse("cipher failure");
    if (EVP_DecryptFinal_ex(context.get(), out + written, &finished) != 1 ||
        size_t(written + finished) != plainSize) {
        // Nothing of an unauthenticated text leaves this function.
        OPENSSL_cleanse(plain.data(), plain.size());
        return SealedRefuse("does not authenticate");
    }
    return plain;
}

bool SealedText::IsSealed(const CString& value)
{
    return SealedStartsWith(value, kSealedFamilyPrefix);
}

void SealedText::SetKeySource(KeySource source)
{
    SealedKeyState& state = SealedKeys();
    std::lock_guard<std::mutex> lock(state.m_Lock);
    state.m_Source = std::move(source);
    state.m_Key.reset();
}

} // namespace qf
