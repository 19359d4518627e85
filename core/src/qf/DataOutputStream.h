// Typed little-endian writes over another output stream, which it references
// and does not own; the counterpart of DataInputStream.
#pragma once

#include "qf/IOutputStream.h"
#include "qf/String.h"

#include <cstdint>

namespace qf {

class DataOutputStream : private IOutputStream {
public:
    using IOutputStream::SeekOffset;
    using IOutputStream::SeekStart;
    using IOutputStream::SeekCurrent;
    using IOutputStream::SeekEnd;

    // The target must outlive this stream.
    explicit DataOutputStream(IOutputStream& target);

    int Write(const void* bytes, int count) override;
    void Flush() override;
    void Close() override;
    bool IsClosed() const override;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;
    bool HadError() const override;

    // Each succeeds when all bytes of the value were written, least
    // significant byte first.
    bool Write(int8_t value);
    bool Write(uint8_t value);
    bool Write(int16_t value);
    bool Write(uint16_t value);
    bool Write(int32_t value);
    bool Write(uint32_t value);
    bool Write(int64_t value);
    bool Write(uint64_t value);
    bool Write(float value);
    bool Write(double value);
    // The UTF-8 byte count as 16 bits, then the bytes. A text whose UTF-8 form
    // exceeds 65,535 bytes cannot be stored so and writes nothing (false).
    bool Write(const String& text);

private:
    template <class T>
    bool WriteValue(T value);

    IOutputStream& m_Target;
};

} // namespace qf
