// An output stream over an open C file, which it owns; any failure of the file
// sticks in an error flag.
#pragma once

#include "qf/IOutputStream.h"

#include <cstdio>

namespace qf {

class FileOutputStream : public IOutputStream {
public:
    // Takes the file over.
    explicit FileOutputStream(FILE* file);
    // Closes the file if it is still open.
    ~FileOutputStream() override;
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    int Write(const void* bytes, int count) override;
    void Flush() override;
    void Close() override;
    bool IsClosed() const override;
    int GetPosition() const override;
    void SetPosition(int offset, SeekOffset mode) override;
    // Never reset once set.
    bool HadError() const override;

private:
    FILE* m_File;
    mutable bool m_HadError;
};

} // namespace qf
