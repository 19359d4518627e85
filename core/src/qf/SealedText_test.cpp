// Sealed texts: what a sealed value looks like, that it opens again only
// under its key and unchanged, that a value never sealed passes through, and
// the device key made on first use.
#include "qf/SealedText.h"

#include "TestProcess.h"
#include "qf/Base64.h"
#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using qf::CString;
using qf::SealedText;

// Byte i is first + i * 7, cut to eight bits, so different starts give different keys: MakeKey(1)
// begins 1, 8, 15 and ends with 1 + 31 * 7 = 218.
SealedText::Key MakeKey(uint8_t first)
{
    SealedText::Key key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(first + i * 7);
    return key;
}

// Restores the platform's key file as the device key after a test that
// replaced it.
class SealedTextKeySource : public testing::Test {
protected:
    // Runs after a failed assertion too. A source may capture a local of the test body, so it must
    // not stay installed once the body is over.
    ~SealedTextKeySource() override { SealedText::SetKeySource(nullptr); }
};

TEST(SealedText, SealedValueIsPrefixedBase64OfNonceCiphertextAndTag)
{
    const SealedText::Key key = MakeKey(1);
    const CString plain = "EAAB-known-access-token-1234";
    const std::optional<CString> sealed = SealedText::Seal(key, plain);
    ASSERT_TRUE(sealed);
    // Nine is the length of "sealed:1:"; the later substr(9) calls skip the same prefix to reach
    // the Base64.
    ASSERT_EQ(sealed->substr(0, 9), CString("sealed:1:"));
    EXPECT_EQ(sealed->find(plain), CString::npos);
    CString bytes;
    // Decode gives the number of bytes: 12 of nonce, 28 of text and 16 of tag make 56, as the
    // ciphertext is as long as the plain text.
    ASSERT_EQ(qf::base64::Decode(sealed->substr(9), bytes),
              int(SealedText::kNonceSize + plain.size() + SealedText::kTagSize));
    EXPECT_TRUE(SealedText::IsSealed(*sealed));
    EXPECT_EQ(SealedText::Open(key, *sealed), plain);
}

TEST(SealedText, EverySealTakesAFreshNonce)
{
    const SealedText::Key key = MakeKey(2);
    const CString plain = "same text";
    const CString first = *SealedText::Seal(key, plain);
    const CString second = *SealedText::Seal(key, plain);
    EXPECT_NE(first, second);
    CString a, b;
    qf::base64::Decode(first.substr(9), a);
    qf::base64::Decode(second.substr(9), b);
    // Compares the nonces themselves, which are the first 12 decoded bytes. With key and text the
    // same, a repeated nonce would give the same sealed value twice.
    EXPECT_NE(a.substr(0, SealedText::kNonceSize), b.substr(0, SealedText::kNonceSize));
    EXPECT_EQ(SealedText::Open(key, first), plain);
    EXPECT_EQ(SealedText::Open(key, second), plain);
}

TEST(SealedText, EmptyAndBinaryTextsRoundTrip)
{
    const SealedText::Key key = MakeKey(3);
    // The explicit length 8 is needed because the text begins with a zero byte, where a C string
    // would end. The empty text seals to nonce and tag alone, 28 bytes.
    for (const CString& plain : {CString(), CString("\0\xff\x01 text", 8), CString(5000, 'x')}) {
        const std::optional<CString> sealed = SealedText::Seal(key, plain);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(SealedText::Open(key, *sealed), plain);
    }
}

TEST(SealedText, ValueWithoutThePrefixOpensUnchanged)
{
    const SealedText::Key key = MakeKey(4);
    // Near misses of the prefix: no colon, a digit before it, a capital letter, a leading space.
    // The match is exact and only at the very start.
    for (const char* value : {"", "EAAB-plain-token", "sealed", "sealed1:abc", "Sealed:1:abc", " sealed:1:abc"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(SealedText::IsSealed(value));
        EXPECT_EQ(SealedText::Open(key, value), CString(value));
    }
}

TEST(SealedText, ValueThatDoesNotAuthenticateOpensToNothingWithOneLogLine)
{
    const SealedText::Key key = MakeKey(5);
    const CString plain = "EAAB-secret-token";
    const CString sealed = *SealedText::Seal(key, plain);
    const CString body = sealed.substr(9);
    CString bytes;
    qf::base64::Decode(body, bytes);
    // Damage is done to the raw bytes and encoded anew, so the Base64 stays well formed and the
    // refusal has to come from the length check or the cipher.
    auto reencoded = [](CString changed) {
        CString text;
        qf::base64::Encode(changed, text);
        return CString("sealed:1:") + text;
    };
    CString flippedCipher = bytes;
    // The first ciphertext byte follows the 12 bytes of nonce. XOR with a non-zero mask is certain
    // to change a byte, whatever the random nonce made of it.
    flippedCipher[SealedText::kNonceSize] ^= 1;
    CString flippedNonce = bytes;
    flippedNonce[0] ^= 0x80;
    CString flippedTag = bytes;
    flippedTag[bytes.size() - 1] ^= 0x10;

    struct Case {
        const char* name;
        CString value;
        SealedText::Key key;
    };
    // The sealed bytes number 12 + 17 + 16 = 45. Cut by one, 44 still pass the length check, but
    // the last 16 are no longer the true tag, so authentication fails; cut to 15, they fall below
    // the minimum of 28 and never reach the cipher. The last two values carry "sealed:" without
    // "1:" and are refused before any decoding.
    const Case cases[] = {
        {"another key", sealed, MakeKey(6)},
        {"ciphertext damaged", reencoded(flippedCipher), key},
        {"nonce damaged", reencoded(flippedNonce), key},
        {"tag damaged", reencoded(flippedTag), key},
        {"cut short by a byte", reencoded(bytes.substr(0, bytes.size() - 1)), key},
        {"shorter than nonce and tag", reencoded(bytes.substr(0, SealedText::kNonceSize + 3)), key},
        {"prefix only", "sealed:1:", key},
        {"not Base64", CString("sealed:1:") + "!!" + body, key},
        {"text cut inside Base64", sealed.substr(0, sealed.size() - 3), key},
        // The version is authenticated: another one never opens this body.
        {"unknown version", CString("sealed:2:") + body, key},
        {"no version", CString("sealed:") + body, key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each value, so that the count of line ends below belongs to this one
        // alone.
        zt::StderrCapture capture;
        EXPECT_EQ(SealedText::Open(c.key, c.value), std::nullopt);
        const std::string logged = capture.Finish();
        EXPECT_NE(logged.find("SealedText"), std::string::npos) << logged;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_EQ(logged.find(plain.c_str()), std::string::npos);
        // The bare prefix is left out: searching for the empty rest would match at position 0 and
        // fail the check.
        if (c.value.size() > 9) {
            EXPECT_EQ(logged.find(c.value.substr(9).c_str()), std::string::npos);
        }
    }
}

TEST_F(SealedTextKeySource, DeviceKeyIsMadeOnceOwnerOnlyBesideTheDocuments)
{
    // With no source set, the next Seal asks the platform for its key, and any key loaded earlier
    // is forgotten.
    SealedText::SetKeySource(nullptr);
    const CString plain = "device token";
    const std::optional<CString> sealed = SealedText::Seal(plain);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(SealedText::Open(*sealed), plain);

    const std::string path = std::string(qf::Platform::GetDocumentPathStatic().c_str()) + "/var/sealing.key";
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask drops the file type bits, leaving read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string stored = zt::ReadFile(path);
    ASSERT_EQ(stored.size(), SealedText::kKeySize);
    SealedText::Key key;
    std::copy(stored.begin(), stored.end(), key.begin());
    // Opening with the bytes read from disk shows that the file holds the raw key that sealed the
    // text. The next check shows that asking the platform again gives that key and not a new one.
    EXPECT_EQ(SealedText::Open(key, *sealed), plain);
    EXPECT_EQ(qf::Platform::GetSealingKey(), std::optional<SealedText::Key>(key));
}

TEST_F(SealedTextKeySource, WithoutAKeyNothingIsSealedNorOpened)
{
    // Sealed with an explicit key, so that a well-formed value exists although the device has no
    // key.
    const CString sealed = *SealedText::Seal(MakeKey(7), "token");
    SealedText::SetKeySource([] { return std::optional<SealedText::Key>(); });
    EXPECT_EQ(SealedText::Seal("token"), std::nullopt);
    EXPECT_EQ(SealedText::Open(sealed), std::nullopt);
    // A value without the prefix is returned before the key is looked for, so it opens even here.
    EXPECT_EQ(SealedText::Open("plain"), CString("plain"));
}

TEST_F(SealedTextKeySource, KeyIsLoadedOnceForEveryThread)
{
    std::atomic<int> loads{0};
    SealedText::SetKeySource([&loads] {
        ++loads;
        return std::optional<SealedText::Key>(MakeKey(8));
    });
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 50; ++i) {
                const CString plain = CString("token-") + char('a' + t) + char('a' + i % 26);
                const std::optional<CString> sealed = SealedText::Seal(plain);
                // The last check opens with the key given outright, which proves that the threads
                // sealed with the source's key and not merely with one they agreed on.
                if (!sealed || SealedText::Open(*sealed) != plain || SealedText::Open(MakeKey(8), *sealed) != plain)
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Failures are counted in the threads and judged here, after the joins.
    EXPECT_EQ(failures.load(), 0);
    // The lock is held while the key loads, so threads that arrive together wait and then find it:
    // 300 seals and their opens share one load.
    EXPECT_EQ(loads.load(), 1);
}

} // namespace
