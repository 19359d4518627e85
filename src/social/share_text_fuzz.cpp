// Bytes as a share template and two player-typed names (split at the first
// two zero bytes): the fill must insert each name as it stands. Filling the
// template with marker characters instead gives its skeleton; putting the
// real values in place of the markers must give exactly the fill's text, so
// nothing of the output was read out of a name.
#include "social/ShareText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The markers stand for the three values; they are taken out of the inputs
// so that only the skeleton's markers are theirs.
constexpr wchar_t kMarkers[] = { L'\x1', L'\x2', L'\x3' };

qf::String Decoded(const uint8_t* data, size_t size)
{
    qf::String text;
    qf::UTF8ToWChar(reinterpret_cast<const char*>(data), static_cast<int>(size), text);
    qf::String kept;
    for (wchar_t c : text)
        if (c != kMarkers[0] && c != kMarkers[1] && c != kMarkers[2])
            kept.push_back(c);
    return kept;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Template, first name, second name: each piece ends at a zero byte,
    // the last one at the end of the input.
    qf::String texts[3];
    size_t start = 0;
    for (size_t i = 0; i < 3; ++i) {
        size_t end = start;
        while (end < size && (i == 2 || data[end] != 0))
            ++end;
        texts[i] = Decoded(data + start, end - start);
        start = end < size ? end + 1 : size;
    }
    const qf::String zero(L"XXXXXX");
    const qf::String filled = qf::app::FillShareText(texts[0], zero, texts[1], texts[2]);
    const qf::String skeleton = qf::app::FillShareText(texts[0], qf::String(1, kMarkers[0]),
                                                        qf::String(1, kMarkers[1]), qf::String(1, kMarkers[2]));
    qf::String expected;
    for (wchar_t c : skeleton) {
        if (c == kMarkers[0])
            expected += zero;
        else if (c == kMarkers[1])
            expected += texts[1];
        else if (c == kMarkers[2])
            expected += texts[2];
        else
            expected.push_back(c);
    }
    if (expected != filled)
        std::abort();
    return 0;
}
