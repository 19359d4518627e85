// The cloud save service's byte messages: a growable buffer with a cursor,
// written and read as little-endian 32-bit integers and length-prefixed
// strings, and boxed (checksum, then plain, zlib-compressed or scrambled
// content) for the wire. Reading never goes past the content: a read that
// would marks the blob as overrun and yields zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qf::app::nimbox {

class NB_BinaryBlob_Class {
public:
    enum BoxTypeEnum : int32_t { BoxPlain = 0, BoxCompressed = 1, BoxScrambled = 2 };

    static constexpr uint32_t kInitialCapacity = 4096;
    // The scrambler's key grows by this much after each byte; the service
    // uses the same step.
    static constexpr uint8_t kScramblerStep = 0x3D;
    // A compressed box may not declare more content than this.
    static constexpr uint32_t kMaxUnboxedBytes = 16u << 20;

    NB_BinaryBlob_Class();
    NB_BinaryBlob_Class(const char* bytes, unsigned int length);

    void PackData(const void* bytes, unsigned int n);
    // Copies n bytes from the position and advances it; past the end it
    // copies zeros, marks the blob overrun and returns false.
    bool UnpackData(void* out, unsigned int n);
    void PackInt32(int32_t value);
    int32_t UnpackInt32();
    void PackString(const std::string& text);
    // A packed string, cut at its first zero byte.
    std::string UnpackString();

    // Replaces the content by its box of `type`; false, unchanged, for an
    // unknown type or a failed compression.
    bool BoxData(BoxTypeEnum type);
    // The same with the scrambler's seed given (the golden bytes of tests).
    bool BoxData(BoxTypeEnum type, uint8_t seed);
    // Replaces a box by its content; false, unchanged, for a box shorter
    // than 9 bytes, a wrong checksum, an unknown type, a failed or oversized
    // decompression.
    bool UnboxData();

    const uint8_t* GetData() const { return m_Data.data(); }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetPosition() const { return m_Position; }
    void SetPosition(uint32_t position) { m_Position = position; }
    uint32_t GetCapacity() const { return uint32_t(m_Data.size()); }
    // Bytes left to read after the position.
    uint32_t GetRemaining() const { return m_Position < m_Size ? m_Size - m_Position : 0; }
    // Whether a read went past the end.
    bool IsOverrun() const { return m_Overrun; }

    // The box checksum of `n` bytes.
    static uint32_t Checksum(const uint8_t* bytes, size_t n);

private:
    void Replace(std::vector<uint8_t> content);

    std::vector<uint8_t> m_Data;
    uint32_t m_Size = 0;
    uint32_t m_Position = 0;
    bool m_Overrun = false;
};

} // namespace qf::app::nimbox
