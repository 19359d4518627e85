// An output stream over an open C file, which it owns; any failure of the file
// sticks in an error flag.
#pragma once

#include "qf/IOutputStream.h"

#include <cstdint>
#include <cstdio>

namespace qf {

class FileOutputStream : public IOutputStream {
public:
    // Where the file was opened: a file opened for appending has its
    // position asked of the C library every time (each write goes to the
    // end, wherever the stream was moved); otherwise it is counted here.
    enum Opening { kAtUnknownPosition, kAtStart, kAppending };

    // Takes the file over.
    explicit FileOutputStream(FILE* file, Opening opening = kAtUnknownPosition);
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
    bool m_Appending;
    // The position, counted here once known: asking the C library for it
    // costs a system call each time.
    mutable int64_t m_Position;
};

} // namespace qf
