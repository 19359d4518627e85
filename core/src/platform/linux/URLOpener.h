// Opening URLs with the desktop's opener program, never through a shell.
#pragma once

#include "qf/String.h"

namespace qf {

class URLOpener {
public:
    // An http, https or file URL ("scheme://" in any case, then more)
    // without control characters: the only URLs the engine hands to
    // another program.
    static bool IsOpenable(const CString& url);

    // Starts `program` (found through PATH) with the URL as its one argument
    // and does not wait for it. False when the URL is not openable or the
    // program could not be started.
    static bool Open(const CString& program, const CString& url);
};

} // namespace qf
