// Reads go straight to the C library's buffered file.
#include "platform/posix/FileInputStream.h"

#include <climits>

namespace qf {

// Wraps a C file and closes it on destruction; with a null file, reads return 0, the position is
// -1 and seeks do nothing.
static_assert(IInputStream::SeekStart == SEEK_SET && IInputStream::SeekCurrent == SEEK_CUR &&
                  IInputStream::SeekEnd == SEEK_END,
              "seek modes are passed to fseek unchanged");

FileInputStream::FileInputStream(FILE* file, int size)
    : m_File(file), m_Size(size)
{
}

FileInputStream::~FileInputStream()
{
    if (m_File)
        std::fclose(m_File);
}

int FileInputStream::GetSize() const
{
    return m_Size;
}

int FileInputStream::Read(void* buffer, int count)
{
    // A negative count would become a huge size_t in the cast below, so it is stopped here.
    if (!m_File || count <= 0)
        return 0;
    return int(std::fread(buffer, 1, size_t(count), m_File));
}

int FileInputStream::GetPosition() const
{
    if (!m_File)
        return -1;
    const long position = std::ftell(m_File);
    // A failed ftell and an offset too large for int both give -1.
    return (position < 0 || position > INT_MAX) ? -1 : int(position);
}

void FileInputStream::SetPosition(int offset, SeekOffset mode)
{
    if (m_File)
        std::fseek(m_File, offset, int(mode));
}

} // namespace qf
