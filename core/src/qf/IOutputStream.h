// The engine's byte output interface: files, memory buffers and encoders are
// written through it.
#pragma once

namespace qf {

class IOutputStream {
public:
    // The values are the C library's fseek modes and are passed on unchanged.
    enum SeekOffset { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };

    virtual ~IOutputStream() = default;

    // Returns the number of bytes written.
    virtual int Write(const void* bytes, int count) = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;
    virtual bool IsClosed() const = 0;
    virtual int GetPosition() const = 0;
    virtual void SetPosition(int offset, SeekOffset mode) = 0;
    // Whether any operation has failed since the stream was opened.
    virtual bool HadError() const = 0;

protected:
    IOutputStream() = default;
    IOutputStream(const IOutputStream&) = default;
    IOutputStream& operator=(const IOutputStream&) = default;
};

} // namespace qf
