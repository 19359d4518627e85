// Writes go to the C library's buffered file; a short write, a failed flush,
// seek or close marks the stream as failed for good.
#include "platform/posix/FileOutputStream.h"

#include <climits>

namespace qf {

static_assert(IOutputStream::SeekStart == SEEK_SET && IOutputStream::SeekCurrent == SEEK_CUR &&
                  IOutputStream::SeekEnd == SEEK_END,
              "seek modes are passed to fseek unchanged");

FileOutputStream::FileOutputStream(FILE* file, Opening opening)
    : m_File(file), m_HadError(false), m_Appending(opening == kAppending), m_Position(opening == kAtStart ? 0 : -1)
{
}

FileOutputStream::~FileOutputStream()
{
    Close();
}

int FileOutputStream::Write(const void* bytes, int count)
{
    if (count <= 0)
        return 0;
    if (!m_File) {
        m_HadError = true;
        return 0;
    }
    const size_t written = std::fwrite(bytes, 1, size_t(count), m_File);
    if (written < size_t(count))
        m_HadError = true;
    if (m_Position >= 0)
        m_Position += int64_t(written);
    return int(written);
}

void FileOutputStream::Flush()
{
    if (m_File && std::fflush(m_File) != 0)
        m_HadError = true;
}

void FileOutputStream::Close()
{
    if (!m_File)
        return;
    if (std::fclose(m_File) != 0)
        m_HadError = true;
    m_File = nullptr;
    m_Position = -1;
}

bool FileOutputStream::IsClosed() const
{
    return m_File == nullptr;
}

int FileOutputStream::GetPosition() const
{
    if (!m_File) {
        m_HadError = true;
        return -1;
    }
    int64_t position = m_Position;
    if (position < 0) {
        position = std::ftell(m_File);
        if (position >= 0 && !m_Appending)
            m_Position = position;
    }
    if (position < 0 || position > INT_MAX) {
        m_HadError = true;
        return -1;
    }
    return int(position);
}

void FileOutputStream::SetPosition(int offset, SeekOffset mode)
{
    if (!m_File || std::fseek(m_File, offset, int(mode)) != 0) {
        m_HadError = true;
        m_Position = -1;
        return;
    }
    // Only a move from the start or from a known position stays known; the
    // end is asked of the C library when the position is next wanted.
    if (mode == SeekStart && !m_Appending)
        m_Position = offset;
    else if (mode == SeekCurrent && m_Position >= 0)
        m_Position += offset;
    else
        m_Position = -1;
}

bool FileOutputStream::HadError() const
{
    return m_HadError;
}

} // namespace qf
