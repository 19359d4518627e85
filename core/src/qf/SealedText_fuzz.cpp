// Opens arbitrary values under a fixed key, as they stand and behind the
// sealed prefix so that every input reaches the Base64 and cipher checks. A
// value without the prefix must come back unchanged, and a seal of the input
// must open to it again.
#include "qf/SealedText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

qf::SealedText::Key SealedFuzzKey()
{
    qf::SealedText::Key key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(i * 13 + 5);
    return key;
}

} // namespace

// Every refused value logs its line, which would flood the fuzzer's output:
// the standard error stream is closed for the target (the fuzzer keeps its
// own reports and the sanitizers' on a copy of it).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static char s_CloseStderr[] = "-close_fd_mask=2";
    static std::vector<char*> s_Arguments;
    s_Arguments.assign(*argv, *argv + *argc);
    s_Arguments.push_back(s_CloseStderr);
    s_Arguments.push_back(nullptr);
    *argc += 1;
    *argv = s_Arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const qf::SealedText::Key s_Key = SealedFuzzKey();
    const qf::CString input(reinterpret_cast<const char*>(data), size);
    const std::optional<qf::CString> asIs = qf::SealedText::Open(s_Key, input);
    if (!qf::SealedText::IsSealed(input) && asIs != input)
        std::abort();
    qf::SealedText::Open(s_Key, qf::CString(qf::SealedText::kPrefix) + input);
    const std::optional<qf::CString> sealed = qf::SealedText::Seal(s_Key, input);
    if (!sealed || qf::SealedText::Open(s_Key, *sealed) != input)
        std::abort();
    return 0;
}
