// Typed little-endian reads over another input stream, which it references
// and does not own.
#pragma once

#include "qf/IInputStream.h"
#include "qf/String.h"

#include <cstdint>

namespace qf {

namespace internal {
// Reads the `size` bytes of one value, reversing them when `swap` is set.
bool ReadStreamValue(IInputStream& source, void* value, int size, bool swap);
// A 16-bit byte count in the same order, then that many bytes of UTF-8 text.
bool ReadStreamText(IInputStream& source, String& text, bool swap);
} // namespace internal

class DataInputStream : private IInputStream {
public:
    using IInputStream::SeekOffset;
    using IInputStream::SeekStart;
    using IInputStream::SeekCurrent;
    using IInputStream::SeekEnd;

    // The source must outlive this stream.
    explicit DataInputStream(IInputStream& source);

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    ByteVector Read() override;
    void Read(ByteVector& bytes) override;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;
    const uint8_t* Commit(unsigned count) override;
    CString GetMD5() override;

    // Each succeeds when all bytes of the value arrived; values are stored
    // least significant byte first.
    bool Read(int8_t& value);
    bool Read(uint8_t& value);
    bool Read(int16_t& value);
    bool Read(uint16_t& value);
    bool Read(int32_t& value);
    bool Read(uint32_t& value);
    bool Read(int64_t& value);
    bool Read(uint64_t& value);
    bool Read(float& value);
    bool Read(double& value);
    // A 16-bit byte count, then that many bytes of UTF-8 text (an embedded
    // zero byte ends the text). On a short read the string is left unchanged.
    bool Read(String& text);

private:
    template <class T>
    bool ReadValue(T& value);

    IInputStream& m_Source;
};

} // namespace qf
