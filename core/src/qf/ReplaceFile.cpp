// The write-then-rename replacement of a file.
#include "qf/ReplaceFile.h"

#include "qf/IFileSystem.h"
#include "qf/IOutputStream.h"

#include <memory>

namespace qf {

bool ReplaceFile(IFileSystem& fileSystem, const CString& path, const std::function<bool(IOutputStream&)>& write,
                 bool ownerOnly)
{
    const CString temporary = path + ".tmp";
    bool written = false;
    std::unique_ptr<IOutputStream> stream =
        ownerOnly ? fileSystem.OpenOwnerOnlyOutputStream(temporary) : fileSystem.OpenOutputStream(temporary);
    // A stream that did not open leaves `written` false, so control falls through to the delete
    // below.
    if (stream) {
        written = write(*stream);
        stream->Flush();
        written = written && !stream->HadError();
        stream->Close();
        // Closing can fail after a good flush, so the error is asked for again before the rename;
        // a false from `write` stays false through both checks.
        written = written && !stream->HadError();
    }
    if (written && fileSystem.Rename(temporary, path))
        return true;
    fileSystem.DeleteFile(temporary);
    return false;
}

} // namespace qf
