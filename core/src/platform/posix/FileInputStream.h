// An input stream over an open C file, which it owns and closes.
#pragma once

#include "qf/IInputStream.h"

#include <cstdio>

namespace qf {

class FileInputStream : public IInputStream {
public:
    // Takes the file over; `size` is the file's size at opening (-1 unknown).
    FileInputStream(FILE* file, int size);
    ~FileInputStream() override;
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    using IInputStream::Read;

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;

private:
    FILE* m_File;
    int m_Size;
};

} // namespace qf
