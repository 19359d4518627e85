// Paths are plain narrow strings with "/" as their only separator.
#include "qf/Path.h"

namespace qf {

CString Path::Join(const CString& a, const CString& b)
{
    // Both tests come before any change to the result, and an empty side counts as having no
    // slash, so "a" and "" give "a/".
    const bool aEndsWithSlash = !a.empty() && a.back() == '/';
    const bool bBeginsWithSlash = !b.empty() && b.front() == '/';
    CString result = a;
    // Just one slash is dropped, so "a//" and "//b" give "a///b". When one side alone has the
    // slash, neither branch runs.
    if (aEndsWithSlash && bBeginsWithSlash)
        result.pop_back();
    else if (!aEndsWithSlash && !bBeginsWithSlash)
        result.push_back('/');
    result += b;
    return result;
}

CString Path::Filename(const CString& path)
{
    const size_t slash = path.rfind('/');
    if (slash == CString::npos)
        return CString();
    return path.substr(slash + 1);
}

CString Path::Basename(const CString& path)
{
    const size_t dot = path.rfind('.');
    if (dot == CString::npos)
        return path;
    return path.substr(0, dot);
}

CString Path::Parent(const CString& path)
{
    if (path.empty())
        return CString();
    // A trailing slash belongs to the last component, so the search starts before it: "/a/b/"
    // searches from index 3 and finds the slash at 2. The one-character case returns first,
    // because size - 2 would wrap around.
    size_t searchFrom = path.size() - 1;
    if (path.back() == '/') {
        if (path.size() == 1)
            return path;
        searchFrom = path.size() - 2;
    }
    const size_t slash = path.rfind('/', searchFrom);
    if (slash == CString::npos)
        return CString();
    // A slash at index 0 is the root itself; cutting there would leave an empty string.
    if (slash == 0)
        return CString("/");
    return path.substr(0, slash);
}

CString Path::Variant(const CString& path, const CString& variant)
{
    const size_t dot = path.rfind('.');
    if (dot == CString::npos)
        return path + "~" + variant;
    return path.substr(0, dot) + "~" + variant + path.substr(dot);
}

CString Path::Normalize(const CString& path)
{
    if (!path.empty() && path.front() == '@')
        return path;

    // A relative path starts from empty, and the first Join puts the "/" in front.
    CString result;
    size_t position = 0;
    if (!path.empty() && path.front() == '/') {
        result = "/";
        position = 1;
    }
    while (position < path.size()) {
        size_t end = path.find('/', position);
        if (end == CString::npos)
            end = path.size();
        const CString component = path.substr(position, end - position);
        // Parent keeps "/" as it is, so surplus ".." components stop at the root. An empty
        // component goes through Join too: "/a//b" becomes "/a/" and then "/a/b".
        if (component == "..")
            result = Parent(result);
        else if (component != ".")
            result = Join(result, component);
        position = end + 1;
    }
    return result;
}

PathComponentIterator::PathComponentIterator(const CString& path)
    : m_Path(path), m_Index(!path.empty() && path.front() == '/' ? 1 : 0)
{
}

bool PathComponentIterator::HasNext() const
{
    return m_Index < m_Path.size();
}

CString PathComponentIterator::Next()
{
    if (!HasNext())
        return CString();
    size_t end = m_Path.find('/', m_Index);
    if (end == CString::npos)
        end = m_Path.size();
    CString component = m_Path.substr(m_Index, end - m_Index);
    // After the last component the index is one past the size, which HasNext() still reads as
    // finished. In "a/b/" it equals the size, so no empty component follows the final slash.
    m_Index = uint32_t(end + 1);
    return component;
}

} // namespace qf
