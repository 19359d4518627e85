// Writes bytes to another stream with every byte complemented, so that a test
// setting can send deliberately damaged data.
#pragma once

#include "qf/IOutputStream.h"

#include <memory>

namespace qf {

class CorruptOutputStream : public IOutputStream {
public:
    // Takes the target over.
    explicit CorruptOutputStream(std::unique_ptr<IOutputStream> target);

    // Writes a complemented copy of the bytes; the target's count.
    int Write(const void* bytes, int count) override;
    void Flush() override;
    void Close() override;
    bool IsClosed() const override;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;
    bool HadError() const override;

private:
    std::unique_ptr<IOutputStream> m_Target;
};

} // namespace qf
