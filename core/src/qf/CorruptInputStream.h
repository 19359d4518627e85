// Passes another stream's bytes through with every byte complemented, so that
// a test setting can hand the game deliberately damaged data.
#pragma once

#include "qf/IInputStream.h"

#include <memory>

namespace qf {

class CorruptInputStream : public IInputStream {
public:
    // Takes the source over.
    explicit CorruptInputStream(std::unique_ptr<IInputStream> source);

    using IInputStream::Read;

    // The source's bytes, each complemented; the source's count.
    int Read(void* buffer, int count) override;
    int GetSize() const override;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;

private:
    std::unique_ptr<IInputStream> m_Source;
};

} // namespace qf
