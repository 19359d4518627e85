// Joining, splitting and normalising "/"-separated paths, the same on every
// platform and always case-sensitive.
#pragma once

#include "qf/String.h"

#include <cstdint>

namespace qf {

class Path {
public:
    // a, then exactly one "/" at the seam, then b ("" and "x" give "/x").
    static CString Join(const CString& a, const CString& b);
    // What follows the last "/"; empty without any "/".
    static CString Filename(const CString& path);
    // Everything before the last "." of the whole path.
    static CString Basename(const CString& path);
    // The path without its last component: "/a" for "/a/b" and "/a/b/", "/"
    // for "/a", empty for "a".
    static CString Parent(const CString& path);
    // "~" and the variant inserted before the last ".": "/ui/b~2x.png".
    static CString Variant(const CString& path, const CString& variant);
    // An absolute path without "." and ".." components; a path that begins
    // with "@" names a platform path and comes back unchanged.
    static CString Normalize(const CString& path);
};

// Walks a path's components; a leading "/" is skipped, and an empty component
// lies between two consecutive slashes.
class PathComponentIterator {
public:
    explicit PathComponentIterator(const CString& path);

    bool HasNext() const;
    // The next component (empty once HasNext() is false).
    CString Next();

private:
    CString m_Path;
    uint32_t m_Index;
};

} // namespace qf
