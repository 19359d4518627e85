// The shared behaviour of input streams: whole-stream reads and the digest.
#include "qf/IInputStream.h"

#include "VNCrypto/MD5.h"
#include "qf/Base64.h"

#include <algorithm>

namespace qf {

namespace {

// Reading a stream of unknown size starts with this chunk and grows it by
// three eighths before every read, so that long streams need few reads.
constexpr int64_t kFirstChunk = 4096;
// Keeps the next chunk (and the three-eighths step) inside a signed int.
constexpr int64_t kLargestChunk = int64_t(1) << 30;

constexpr int kDigestReadSize = 4096;

} // namespace

ByteVector IInputStream::Read()
{
    ByteVector bytes;
    Read(bytes);
    return bytes;
}

void IInputStream::Read(ByteVector& bytes)
{
    const int size = GetSize();
    const int position = GetPosition();
    if (size >= 0 && position >= 0) {
        bytes.resize(size > position ? size_t(size - position) : 0);
        const int received = bytes.empty() ? 0 : Read(bytes.data(), int(bytes.size()));
        // A source that delivers less than it announced must not leave zero
        // bytes posing as data.
        bytes.resize(size_t(std::max(received, 0)));
        return;
    }

    bytes.clear();
    int64_t chunk = kFirstChunk;
    for (;;) {
        chunk = std::min(chunk + (3 * chunk) / 8, kLargestChunk);
        const size_t filled = bytes.size();
        bytes.resize(filled + size_t(chunk));
        const int received = Read(bytes.data() + filled, int(chunk));
        bytes.resize(filled + size_t(std::max(received, 0)));
        if (received < chunk)
            break;
    }
}

const uint8_t* IInputStream::Commit(unsigned count)
{
    (void)count;
    return nullptr;
}

CString IInputStream::GetMD5()
{
    SetPosition(0, SeekStart);
    VN::Crypto::MD5::MD5_CTX context;
    VN::Crypto::MD5::MD5Init(&context);
    uint8_t block[kDigestReadSize];
    for (;;) {
        const int received = Read(block, kDigestReadSize);
        if (received <= 0)
            break;
        VN::Crypto::MD5::MD5Update(&context, block, size_t(received));
    }
    SetPosition(0, SeekStart);

    uint8_t digest[16];
    VN::Crypto::MD5::MD5Final(&context, digest);
    char text[24];
    const int length = base64::Encode(digest, int(sizeof(digest)), text);
    return CString(text, size_t(length));
}

} // namespace qf
