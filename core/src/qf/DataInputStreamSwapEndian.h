// Typed big-endian reads over another input stream, which it references and
// does not own (IFF files and font tables store their numbers this way).
#pragma once

#include "qf/IInputStream.h"
#include "qf/String.h"

#include <cstdint>

namespace qf {

class DataInputStreamSwapEndian : private IInputStream {
public:
    using IInputStream::SeekOffset;
    using IInputStream::SeekStart;
    using IInputStream::SeekCurrent;
    using IInputStream::SeekEnd;

    // The source must outlive this stream.
    explicit DataInputStreamSwapEndian(IInputStream& source);

    // Every operation but Commit, which answers null, goes to the source.
    int GetSize() const override;
    int Read(void* buffer, int count) override;
    ByteVector Read() override;
    void Read(ByteVector& bytes) override;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;
    CString GetMD5() override;

    // Each succeeds when all bytes of the value arrived; values are stored
    // most significant byte first.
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
    // A big-endian 16-bit byte count, then that many bytes of UTF-8 text (an
    // embedded zero byte ends the text). On a short read the string is left
    // unchanged.
    bool Read(String& text);

private:
    template <class T>
    bool ReadValue(T& value);

    IInputStream& m_Source;
};

} // namespace qf
