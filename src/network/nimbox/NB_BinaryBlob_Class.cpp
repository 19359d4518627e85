// The blob's packing and its boxes.
#include "network/nimbox/NB_BinaryBlob_Class.h"

#include <zlib.h>

#include <cstring>
#include <random>

namespace qf::app::nimbox {

namespace {

// Packs integers, strings and raw bytes into a growing buffer, reads them back, and wraps the
// content in checksummed boxes. Packing and unpacking share one position, and every integer is
// stored lowest byte first. A read past the end sets an overrun flag instead of stopping the
// caller, who may read several values and check once. Boxing and unboxing replace the whole
// content and start again at position 0, so boxes nest and come off in reverse order.
void NimboxPutInt32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// The bytes are widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t NimboxGetInt32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

NB_BinaryBlob_Class::NB_BinaryBlob_Class() : m_Data(kInitialCapacity) {}

NB_BinaryBlob_Class::NB_BinaryBlob_Class(const char* bytes, unsigned int length)
    : m_Data(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + length),
      m_Size(length)
{
}

// Writes at the position, not at the end: bytes already there are overwritten, and the size grows
// only when the write passes it.
void NB_BinaryBlob_Class::PackData(const void* bytes, unsigned int n)
{
    const uint64_t needed = uint64_t(m_Position) + n;
    if (needed > m_Data.size()) {
        uint64_t capacity = m_Data.size();
        // Doubles until the data fits. Content put in by Replace may have left a capacity of 0,
        // which doubling would never raise, hence the lower bound.
        while (capacity < needed)
            capacity = capacity * 2 < kInitialCapacity ? kInitialCapacity : capacity * 2;
        m_Data.resize(size_t(capacity));
    }
    if (n)
        std::memcpy(m_Data.data() + m_Position, bytes, n);
    m_Position += n;
    if (m_Position > m_Size)
        m_Size = m_Position;
}

// All or nothing: with 3 bytes left, a read of 4 gives four zeros and moves to the end, so later
// reads of one byte or more fail as well. The flag stays set until Replace.
bool NB_BinaryBlob_Class::UnpackData(void* out, unsigned int n)
{
    if (n > GetRemaining()) {
        std::memset(out, 0, n);
        m_Overrun = true;
        m_Position = m_Size;
        return false;
    }
    if (n)
        std::memcpy(out, m_Data.data() + m_Position, n);
    m_Position += n;
    return true;
}

void NB_BinaryBlob_Class::PackInt32(int32_t value)
{
    uint8_t bytes[4];
    NimboxPutInt32(bytes, uint32_t(value));
    PackData(bytes, 4);
}

int32_t NB_BinaryBlob_Class::UnpackInt32()
{
    uint8_t bytes[4];
    UnpackData(bytes, 4);
    return int32_t(NimboxGetInt32(bytes));
}

void NB_BinaryBlob_Class::PackString(const std::string& text)
{
    PackInt32(int32_t(text.size()));
    PackData(text.data(), unsigned(text.size()));
}

std::string NB_BinaryBlob_Class::UnpackString()
{
    // A negative length becomes a huge unsigned one and is caught as an overrun.
    const uint32_t length = uint32_t(UnpackInt32());
    if (length > GetRemaining()) {
        m_Overrun = true;
        m_Position = m_Size;
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(m_Data.data() + m_Position), length);
    // Moves past the full declared length before the text is cut at a zero byte, so the next value
    // is read from the right place. A length of 5 with "ab", a zero and "cd" gives "ab" and still
    // uses up all 5 bytes.
    m_Position += length;
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

// Each group of four signed bytes adds first * second * third / fourth, with the fraction dropped:
// 2, 3, 4, 5 adds 24 / 5 = 4. A fourth byte of zero is not divided by, and a short last group uses
// the bytes it has. The product stays within 128 cubed and fits an int32; the sum is unsigned so
// that it may wrap.
uint32_t NB_BinaryBlob_Class::Checksum(const uint8_t* bytes, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < n; i += 4) {
        int32_t v = int8_t(bytes[i]);
        if (i + 1 < n)
            v *= int8_t(bytes[i + 1]);
        if (i + 2 < n)
            v *= int8_t(bytes[i + 2]);
        if (i + 3 < n && bytes[i + 3] != 0)
            v /= int8_t(bytes[i + 3]);
        sum += uint32_t(v);
    }
    return sum;
}

// Pointers into the old data are invalid afterwards, so callers finish the new content first.
void NB_BinaryBlob_Class::Replace(std::vector<uint8_t> content)
{
    m_Size = uint32_t(content.size());
    m_Data = std::move(content);
    m_Position = 0;
    m_Overrun = false;
}

bool NB_BinaryBlob_Class::BoxData(BoxTypeEnum type)
{
    static std::random_device s_Random;
    return BoxData(type, uint8_t(s_Random()));
}

// Layout: checksum in bytes 0 to 3, type in 4 to 7, then the body. A compressed body starts with
// the original size, a scrambled one with its seed. Only the scrambled type uses the seed. On
// failure the blob keeps its content.
bool NB_BinaryBlob_Class::BoxData(BoxTypeEnum type, uint8_t seed)
{
    std::vector<uint8_t> box(8);
    const uint8_t* content = m_Data.data();
    switch (type) {
    case BoxPlain:
        box.insert(box.end(), content, content + m_Size);
        break;
    case BoxCompressed: {
        // Room for the compressed stream, which can be longer than its input: 100 bytes get 212.
        // compress2 sets the variable to the length really used, and the box is then cut to it.
        uLongf compressedSize = uLongf(2 * uint64_t(m_Size) + 12);
        box.resize(12 + compressedSize);
        NimboxPutInt32(box.data() + 8, m_Size);
        if (compress2(box.data() + 12, &compressedSize, content, m_Size, 9) != Z_OK)
            return false;
        box.resize(12 + compressedSize);
        break;
    }
    case BoxScrambled: {
        box.resize(size_t(9) + m_Size);
        box[8] = seed;
        uint8_t key = seed;
        for (uint32_t i = 0; i < m_Size; ++i) {
            box[9 + size_t(i)] = uint8_t(content[i] ^ key);
            key = uint8_t(key + kScramblerStep);
        }
        break;
    }
    default:
        return false;
    }
    // Comes last, because the sum covers everything from byte 8 in its final form and length.
    NimboxPutInt32(box.data(), Checksum(box.data() + 8, box.size() - 8));
    NimboxPutInt32(box.data() + 4, uint32_t(type));
    Replace(std::move(box));
    return true;
}

bool NB_BinaryBlob_Class::UnboxData()
{
    // Eight bytes of header and at least one of body, so that the seed at byte 8 can be read
    // below.
    if (m_Size < 9)
        return false;
    const uint8_t* box = m_Data.data();
    if (NimboxGetInt32(box) != Checksum(box + 8, m_Size - 8))
        return false;
    std::vector<uint8_t> content;
    switch (NimboxGetInt32(box + 4)) {
    case BoxPlain:
        content.assign(box + 8, box + m_Size);
        break;
    case BoxCompressed: {
        if (m_Size < 12)
            return false;
        const uint32_t declared = NimboxGetInt32(box + 8);
        // Checked before the resize, so that a declared size cannot claim more memory than the
        // limit.
        if (declared > kMaxUnboxedBytes)
            return false;
        content.resize(declared);
        uLongf produced = declared;
        // An empty declared content still needs a valid stream; zlib wants
        // a buffer to write into.
        uint8_t none = 0;
        if (uncompress(declared ? content.data() : &none, &produced, box + 12, m_Size - 12) != Z_OK)
            return false;
        // The stream may hold less than was declared; one that holds more makes uncompress fail.
        content.resize(produced);
        break;
    }
    case BoxScrambled: {
        // Applies the same run of keys as the boxing did, and a second XOR with the same key
        // restores the byte. A box of exactly 9 bytes gives empty content.
        uint8_t key = box[8];
        content.resize(m_Size - 9);
        for (uint32_t i = 9; i < m_Size; ++i) {
            content[i - 9] = uint8_t(box[i] ^ key);
            key = uint8_t(key + kScramblerStep);
        }
        break;
    }
    default:
        return false;
    }
    Replace(std::move(content));
    return true;
}

} // namespace qf::app::nimbox
