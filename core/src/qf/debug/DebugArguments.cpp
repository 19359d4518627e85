// Reading the developer settings file.
#include "qf/debug/DebugArguments.h"

#include "qf/IInputStream.h"
#include "qf/VFS.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace qf {
namespace debug {

namespace {

// Turns the text of a developer settings file into an ordered list of key and value pairs and
// looks keys up in it. ProcessFile reads a limited number of bytes through the virtual file system
// and hands them to ProcessString, which pulls tokens off the front of the text with ExtractToken
// and appends to m_Arguments. Tokens are runs of characters of one class, so "a==b" splits into
// "a", "==" and "b". A separate static check decides whether a service address is accepted.
enum class DebugArgumentsClass { Space, Equals, Other };

DebugArgumentsClass DebugArgumentsClassOf(char c)
{
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        return DebugArgumentsClass::Space;
    return c == '=' ? DebugArgumentsClass::Equals : DebugArgumentsClass::Other;
}

// Compares without regard to letter case. The casts matter because std::tolower is undefined for a
// negative char other than EOF.
bool DebugArgumentsStartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool DebugArgumentsIsLoopbackHost(std::string_view host)
{
    if (DebugArgumentsStartsWithNoCase(host, "localhost") && host.size() == 9)
        return true;
    if (host == "[::1]")
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (host.substr(0, 4) != "127.")
        return false;
    // "127" is the first part; the loop counts the rest.
    int parts = 2;
    size_t digits = 0;
    for (char c : host.substr(4)) {
        if (c == '.') {
            // An empty part, as in "127..0.1", is refused here; the final test on digits does the
            // same for a trailing dot.
            if (digits == 0)
                return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

} // namespace

bool DebugArguments::ProcessFile(const CString& path)
{
    VFS* vfs = VFS::GetVFS();
    std::unique_ptr<IInputStream> in = vfs ? vfs->OpenInputStream(path) : nullptr;
    if (!in)
        return false;
    m_Loaded = true;
    // The whole limit is kept: no bytes at its end are dropped.
    std::string buffer(kMaxFileBytes, '\0');
    size_t filled = 0;
    // Read may deliver fewer bytes than asked for, so it is repeated until the buffer is full or
    // it returns zero or less.
    while (filled < buffer.size()) {
        const int read = in->Read(buffer.data() + filled, int(buffer.size() - filled));
        if (read <= 0)
            break;
        filled += size_t(read);
    }
    buffer.resize(filled);
    const size_t nul = buffer.find('\0');
    if (nul != std::string::npos)
        buffer.resize(nul);
    buffer += '\n';
    ProcessString(CString(buffer.data(), buffer.size()));
    return true;
}

// The class of the first character decides where the token ends. "#" is an ordinary character
// here, so "ke#y" stays one token and only a token that begins with "#" can start a comment.
CString DebugArguments::ExtractToken(CString& text, bool consume)
{
    size_t start = 0;
    while (start < text.size() && DebugArgumentsClassOf(text[start]) == DebugArgumentsClass::Space)
        ++start;
    text.erase(0, start);
    if (text.empty())
        return CString();
    const DebugArgumentsClass kind = DebugArgumentsClassOf(text[0]);
    size_t end = 1;
    while (end < text.size() && DebugArgumentsClassOf(text[end]) == kind)
        ++end;
    CString token(text.data(), end);
    if (consume)
        text.erase(0, end);
    return token;
}

void DebugArguments::ProcessString(CString text)
{
    for (CString token = ExtractToken(text, true); !token.empty(); token = ExtractToken(text, true)) {
        if (token[0] == '#') {
            size_t end = 0;
            // Stops before the line break. The "#" token itself cannot contain one, since
            // whitespace ends a token, so the next line is never swallowed.
            while (end < text.size() && text[end] != '\n' && text[end] != '\r')
                ++end;
            text.erase(0, end);
            continue;
        }
        if (token[0] == '=')
            continue;
        CString value = "true";
        // Peeks only: if the next token is not "=", it is the next key and has to stay in the
        // text.
        const CString next = ExtractToken(text, false);
        if (!next.empty() && next[0] == '=') {
            ExtractToken(text, true);
            // The value is taken before the comment test sees it, so "key=#hash" keeps "#hash".
            // Line breaks are plain whitespace, so "key=" followed by a line "next" gives the
            // value "next"; at the end of the text the value is empty.
            value = ExtractToken(text, true);
        }
        m_Arguments.push_back(Argument{ token, value });
    }
}

bool DebugArguments::GetValueForKey(CString& value, const CString& key) const
{
    for (const Argument& argument : m_Arguments) {
        // Equal sizes turn the prefix comparison into a whole-key comparison.
        if (argument.m_Key.size() == key.size() &&
            DebugArgumentsStartsWithNoCase(std::string_view(argument.m_Key.data(), argument.m_Key.size()),
                                           std::string_view(key.data(), key.size()))) {
            value = argument.m_Value;
            return true;
        }
    }
    return false;
}

bool DebugArguments::IsSafeServiceAddress(std::string_view address)
{
    bool secure = false;
    if (DebugArgumentsStartsWithNoCase(address, "https://")) {
        secure = true;
        address.remove_prefix(8);
    } else if (DebugArgumentsStartsWithNoCase(address, "http://")) {
        address.remove_prefix(7);
    } else {
        return false;
    }
    // Only the part before the path, query or fragment names the host; without any of these the
    // whole rest is taken.
    const std::string_view authority = address.substr(0, address.find_first_of("/?#"));
    // A user part could make "127.0.0.1@elsewhere" look local.
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return false;
    if (secure)
        return true;
    std::string_view host = authority;
    const size_t colon = host.rfind(':');
    // Cuts off a port, but not part of a bracketed address: in "[::1]" the last colon has a "]"
    // after it, in "[::1]:8080" it does not.
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos)
        host = host.substr(0, colon);
    return DebugArgumentsIsLoopbackHost(host);
}

} // namespace debug
} // namespace qf
