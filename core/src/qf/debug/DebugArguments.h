// Developer settings read from a small text file: whitespace-separated
// tokens, a key optionally followed by "=" and a value ("true" without one),
// "#" starting a comment that runs to the end of its line.
#pragma once

#include "qf/String.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace qf {
namespace debug {

class DebugArguments {
public:
    struct Argument {
        CString m_Key;
        CString m_Value;
    };

    // Only this much of a file is read; the rest is ignored.
    static constexpr size_t kMaxFileBytes = 10240;

    // When the file (a path of the virtual file system) opens: marks the
    // arguments loaded (even when the file holds none) and adds the
    // arguments of its first kMaxFileBytes bytes, up to a NUL byte. False,
    // changing nothing, when it does not open.
    bool ProcessFile(const CString& path);
    // Appends the arguments of `text`; repeated keys are kept, in order.
    void ProcessString(CString text);
    // The next token of `text` after its leading whitespace, which is
    // removed; with `consume` the token is removed too. Empty when none is
    // left.
    static CString ExtractToken(CString& text, bool consume);

    // True, with the value of the first argument whose key matches `key` in
    // any letter case; false, with `value` unchanged, when none does.
    bool GetValueForKey(CString& value, const CString& key) const;
    // A file was opened.
    bool IsLoaded() const { return m_Loaded; }
    size_t GetCount() const { return m_Arguments.size(); }
    const std::vector<Argument>& GetArguments() const { return m_Arguments; }

    // Whether a developer's override of a service's base address may be
    // used: an https address, or plain http only to this machine's loopback
    // (a developer's local server); anything else would send the player's
    // traffic unencrypted across the network.
    static bool IsSafeServiceAddress(std::string_view address);

private:
    std::vector<Argument> m_Arguments;
    bool m_Loaded = false;
};

} // namespace debug
} // namespace qf
