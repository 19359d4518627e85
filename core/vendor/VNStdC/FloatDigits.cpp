// Decimal digits of doubles for fixed-point (FcvtBuf) and exponent
// (EcvtBuf) text. The digits are made by repeated division and
// multiplication by ten, so that every platform produces the same text.
#include "VNStdC/VNStdC.h"

#include <cmath>

namespace VN::StdC {

namespace {

// The largest double has 309 integer digits; a carry can add one more.
constexpr int kMaxIntegerDigits = 310;
// Fraction digits beyond this many are always zeros.
constexpr int kMaxFractionDigits = 16;
constexpr int kWorkSize = kMaxIntegerDigits + 1 + kMaxFractionDigits + 2;

struct Digits {
    char text[kWorkSize];
    int count = 0;
    int decimalPosition = 0;
    bool negative = false;
    bool special = false; // "INF" or "NAN"; no sign
    int64_t wanted = 0;   // digits the caller asked for; missing ones are zeros
};

// Integer digits of `part` (a whole number >= 1), most significant first.
int MakeIntegerDigits(double part, char* out)
{
    // The nudge absorbs the error of multiplying by 0.1 (it is 0.01 in
    // single precision, as the digits have always been made).
    const double kNudge = static_cast<double>(0.01f);
    char reversed[kMaxIntegerDigits];
    int count = 0;
    while (part != 0.0 && count < kMaxIntegerDigits) {
        const double fraction = std::modf(part * 0.1, &part);
        int digit = static_cast<int>(std::floor((fraction + kNudge) * 10.0));
        digit = digit < 0 ? 0 : (digit > 9 ? 9 : digit);
        reversed[count++] = static_cast<char>('0' + digit);
    }
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

// Adds one to the last of `count` digits; true when the carry runs out of the first.
bool RoundUp(char* text, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        if (text[i] != '9') {
            ++text[i];
            return false;
        }
        text[i] = '0';
    }
    return true;
}

bool AllZeros(const char* text, int count)
{
    for (int i = 0; i < count; ++i) {
        if (text[i] != '0')
            return false;
    }
    return true;
}

// Generates fraction digits onto `d` until `limit` digits are there or the
// fraction runs out; returns the next digit (0 when nothing remains).
int AppendFraction(Digits& d, double& fraction, int limit)
{
    while (d.count < limit && fraction != 0.0) {
        double digit;
        fraction = std::modf(fraction * 10.0, &digit);
        d.text[d.count++] = static_cast<char>('0' + static_cast<int>(digit));
    }
    if (fraction == 0.0)
        return 0;
    return static_cast<int>(fraction * 10.0);
}

bool MakeSpecial(double value, Digits& d)
{
    if (std::isinf(value) || std::isnan(value)) {
        const char* text = std::isinf(value) ? "INF" : "NAN";
        for (int i = 0; i < 3; ++i)
            d.text[i] = text[i];
        d.count = 3;
        d.wanted = 3;
        d.special = true;
        return true;
    }
    return false;
}

// Rounds on `next` and applies the sign rule shared by both forms.
void Finish(Digits& d, int next, bool keepCount)
{
    if (next > 4) {
        if (d.count == 0) {
            d.text[0] = '1';
            d.count = 1;
            d.decimalPosition = 1;
        } else if (RoundUp(d.text, d.count)) {
            // 99.9 -> 100.0: a leading 1, and the point moves right.
            for (int i = d.count; i > 0; --i)
                d.text[i] = d.text[i - 1];
            d.text[0] = '1';
            if (!keepCount)
                ++d.count;
            ++d.decimalPosition;
        }
    } else if (d.negative && AllZeros(d.text, d.count)) {
        d.negative = false;
    }
}

void Fixed(double value, int digits, Digits& d)
{
    if (MakeSpecial(value, d))
        return;
    if (digits < 0)
        digits = 0;
    d.negative = value < 0.0;
    const double magnitude = std::fabs(value);
    double integer;
    double fraction = std::modf(magnitude, &integer);
    if (magnitude >= 1.0) {
        d.count = MakeIntegerDigits(integer, d.text);
        d.decimalPosition = d.count;
    }
    const int integerDigits = d.count;
    const int fractionDigits = digits < kMaxFractionDigits ? digits : kMaxFractionDigits;
    const int next = AppendFraction(d, fraction, integerDigits + fractionDigits);
    Finish(d, next, false);
    d.wanted = static_cast<int64_t>(d.decimalPosition) + digits;
}

void Exponent(double value, int digits, Digits& d)
{
    if (MakeSpecial(value, d))
        return;
    d.negative = value < 0.0;
    if (digits < 1)
        return;
    d.wanted = digits;
    const double magnitude = std::fabs(value);
    double integer;
    double fraction = std::modf(magnitude, &integer);
    int next = 0;
    if (magnitude >= 1.0) {
        char integerText[kMaxIntegerDigits];
        const int integerDigits = MakeIntegerDigits(integer, integerText);
        d.decimalPosition = integerDigits;
        if (integerDigits >= digits) {
            for (int i = 0; i < digits; ++i)
                d.text[i] = integerText[i];
            d.count = digits;
            if (integerDigits > digits)
                next = integerText[digits] - '0';
            else
                next = fraction == 0.0 ? 0 : static_cast<int>(fraction * 10.0);
        } else {
            for (int i = 0; i < integerDigits; ++i)
                d.text[i] = integerText[i];
            d.count = integerDigits;
            const int more = digits - integerDigits;
            next = AppendFraction(d, fraction, integerDigits + (more < kMaxFractionDigits ? more : kMaxFractionDigits));
        }
    } else if (fraction != 0.0) {
        // Skip the fraction's leading zeros: 0.00123 starts at its 1, two
        // places left of the point. A double has at most 324 of them.
        for (int guard = 0; guard < 400; ++guard) {
            double digit;
            fraction = std::modf(fraction * 10.0, &digit);
            if (digit != 0.0) {
                d.text[d.count++] = static_cast<char>('0' + static_cast<int>(digit));
                break;
            }
            --d.decimalPosition;
        }
        const int more = digits - 1;
        next = AppendFraction(d, fraction, 1 + (more < kMaxFractionDigits ? more : kMaxFractionDigits));
    }
    Finish(d, next, true);
}

char* Store(const Digits& d, int* decimalPosition, int* sign, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return buffer;
    const size_t limit = capacity - 1;
    size_t length = 0;
    for (; length < limit && length < static_cast<size_t>(d.count); ++length)
        buffer[length] = d.text[length];
    for (; length < limit && static_cast<int64_t>(length) < d.wanted; ++length)
        buffer[length] = '0';
    buffer[length] = '\0';
    if (decimalPosition)
        *decimalPosition = d.decimalPosition;
    if (sign && !d.special)
        *sign = d.negative ? 1 : 0;
    return buffer;
}

} // namespace

char* FcvtBufSized(double value, int digits, int* decimalPosition, int* sign, char* buffer, size_t capacity)
{
    Digits d;
    Fixed(value, digits, d);
    return Store(d, decimalPosition, sign, buffer, capacity);
}

char* EcvtBufSized(double value, int digits, int* decimalPosition, int* sign, char* buffer, size_t capacity)
{
    Digits d;
    Exponent(value, digits, d);
    return Store(d, decimalPosition, sign, buffer, capacity);
}

char* FcvtBuf(double value, int digits, int* decimalPosition, int* sign, char* buffer)
{
    return FcvtBufSized(value, digits, decimalPosition, sign, buffer, 64);
}

char* EcvtBuf(double value, int digits, int* decimalPosition, int* sign, char* buffer)
{
    return EcvtBufSized(value, digits, decimalPosition, sign, buffer, 64);
}

} // namespace VN::StdC
