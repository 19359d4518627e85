// Developer menu entries over values: their annotations, edits and saving.
#include "qf/debug/ValueActions.h"

#include "qf/debug/IActionValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace qf {
namespace debug {

namespace {

// Six significant digits are kept, which hides the noise of a float widened to double: 0.1f shows
// as "0.1", while 1234567 shows as "1.23457e+06".
String ValueActionsNumber(double value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%g", value);
    return StringFromCString(text);
}

// A saved number fit for an int: anything else (a damaged file) is ignored.
bool ValueActionsFitsInt(double value)
{
    // Both limits are exact as doubles, and the test has to come before the cast to int, which is
    // undefined for numbers out of range.
    return std::isfinite(value) && value >= -2147483648.0 && value <= 2147483647.0;
}

} // namespace

BoolAction::BoolAction(std::function<bool()> getter, std::function<void(bool)> setter)
    : m_Getter(std::move(getter)), m_Setter(std::move(setter))
{
}

String BoolAction::GetAnnotation() const
{
    // Without a getter the switch reads as off.
    return StringFromCString(m_Getter && m_Getter() ? "On" : "Off");
}

void BoolAction::OnAction()
{
    // The present value is read back through the getter at each choice, so a change made elsewhere
    // is respected; no copy is held here.
    if (m_Setter)
        m_Setter(!(m_Getter && m_Getter()));
}

void BoolAction::Deserialize(const IActionValues& values, const char* key)
{
    // The setter runs only when a number was found, so a missing key leaves the value alone. Any
    // nonzero number means on.
    double value = 0;
    if (m_Setter && values.GetValues(key, &value, 1))
        m_Setter(value != 0);
}

void BoolAction::Serialize(IActionValues& values, const char* key) const
{
    const double value = m_Getter && m_Getter() ? 1 : 0;
    values.SetValues(key, &value, 1);
}

// The bounds may come in either order, (10, 0) giving 0 to 10, because std::clamp in SetValue
// requires low <= high.
IntAction::IntAction(std::function<int()> getter, std::function<void(int)> setter, int minimum, int maximum)
    : m_Getter(std::move(getter))
    , m_Setter(std::move(setter))
    , m_Minimum(std::min(minimum, maximum))
    , m_Maximum(std::max(minimum, maximum))
{
}

String IntAction::GetAnnotation() const
{
    return ValueActionsNumber(m_Getter ? m_Getter() : 0);
}

void IntAction::SetValue(int value)
{
    if (m_Setter)
        m_Setter(std::clamp(value, m_Minimum, m_Maximum));
}

// The fraction is cut off and the result goes through SetValue, so with a range of 0 to 10 a saved
// 3.9 becomes 3 and a saved 25 becomes 10.
void IntAction::Deserialize(const IActionValues& values, const char* key)
{
    double value = 0;
    if (values.GetValues(key, &value, 1) && ValueActionsFitsInt(value))
        SetValue(int(value));
}

void IntAction::Serialize(IActionValues& values, const char* key) const
{
    const double value = m_Getter ? m_Getter() : 0;
    values.SetValues(key, &value, 1);
}

FloatAction::FloatAction(std::function<float()> getter, std::function<void(float)> setter, float minimum,
                         float maximum, std::function<void()> changed)
    : m_Getter(std::move(getter))
    , m_Setter(std::move(setter))
    , m_Changed(std::move(changed))
    , m_Minimum(minimum)
    , m_Maximum(maximum)
{
}

String FloatAction::GetAnnotation() const
{
    return ValueActionsNumber(GetValue());
}

void FloatAction::SetValue(float value)
{
    if (m_Setter)
        m_Setter(value);
    // Runs after the setter, so the callback can already read the new value. Loading a saved value
    // comes through here too and notifies in the same way.
    if (m_Changed)
        m_Changed();
}

void FloatAction::Deserialize(const IActionValues& values, const char* key)
{
    double value = 0;
    if (values.GetValues(key, &value, 1) && std::isfinite(value))
        SetValue(float(value));
}

void FloatAction::Serialize(IActionValues& values, const char* key) const
{
    const double value = GetValue();
    values.SetValues(key, &value, 1);
}

template <int N>
ChannelsAction<N>::ChannelsAction(Getters getters, Setters setters, Bounds minimum, Bounds maximum)
    : m_Getters(std::move(getters)), m_Setters(std::move(setters)), m_Minimum(minimum), m_Maximum(maximum)
{
}

template <int N>
float ChannelsAction<N>::GetValue(int channel) const
{
    // The range test must stand before the lookup, as std::array does not check its index.
    if (channel < 0 || channel >= N || !m_Getters[channel])
        return 0.0f;
    return m_Getters[channel]();
}

template <int N>
void ChannelsAction<N>::SetValue(int channel, float value)
{
    if (channel >= 0 && channel < N && m_Setters[channel])
        m_Setters[channel](value);
}

template <int N>
String ChannelsAction<N>::GetAnnotation() const
{
    // Three channels of 1, 0.5 and 0 give "(1, 0.5, 0)".
    String text = StringFromCString("(");
    for (int i = 0; i < N; ++i) {
        if (i)
            text += StringFromCString(", ");
        text += ValueActionsNumber(GetValue(i));
    }
    return text + StringFromCString(")");
}

template <int N>
void ChannelsAction<N>::Deserialize(const IActionValues& values, const char* key)
{
    double saved[N];
    // The channels are read under one key, and none is touched when the read fails.
    if (!values.GetValues(key, saved, N))
        return;
    for (int i = 0; i < N; ++i) {
        // Judged channel by channel: one that is infinite or not a number keeps its present value
        // while the others are still set.
        if (std::isfinite(saved[i]))
            SetValue(i, float(saved[i]));
    }
}

template <int N>
void ChannelsAction<N>::Serialize(IActionValues& values, const char* key) const
{
    double saved[N];
    for (int i = 0; i < N; ++i)
        saved[i] = GetValue(i);
    values.SetValues(key, saved, N);
}

// The member definitions live in this source file, so other files can link only against the sizes
// instantiated here. Another N needs its own line.
template class ChannelsAction<2>;
template class ChannelsAction<3>;
template class ChannelsAction<4>;

// The casts are required: braces refuse an implicit conversion from an integer variable to float.
ColorAction::ColorAction(Getters getters, Setters setters, Color minimum, Color maximum)
    : ChannelsAction<4>(std::move(getters), std::move(setters),
                        { float(minimum.m_R), float(minimum.m_G), float(minimum.m_B), float(minimum.m_A) },
                        { float(maximum.m_R), float(maximum.m_G), float(maximum.m_B), float(maximum.m_A) })
{
}

std::shared_ptr<ColorAction> ColorAction::ForVariable(Color* variable, Color minimum, Color maximum)
{
    Getters getters;
    Setters setters;
    // The order red, green, blue, alpha must match the bounds built in the constructor, since a
    // channel is known only by its index.
    uint8_t Color::*const channels[4] = { &Color::m_R, &Color::m_G, &Color::m_B, &Color::m_A };
    for (int i = 0; i < 4; ++i) {
        uint8_t Color::*channel = channels[i];
        // The lambdas hold the address, not the colour, so the variable must outlive the action. A
        // null variable reads as 0 and ignores writes.
        getters[i] = [variable, channel] { return variable ? float(variable->*channel) : 0.0f; };
        setters[i] = [variable, channel](float value) {
            // Rounded first, then clamped to a byte: 127.6 becomes 128, 300 becomes 255 and -5
            // becomes 0. The bounds are long because std::lround returns long.
            if (variable)
                variable->*channel = uint8_t(std::clamp(std::lround(value), 0L, 255L));
        };
    }
    return std::make_shared<ColorAction>(std::move(getters), std::move(setters), minimum, maximum);
}

TextAction::TextAction(std::function<CString()> getter) : m_Getter(std::move(getter)) {}

String TextAction::GetAnnotation() const
{
    return m_Getter ? StringFromCString(m_Getter()) : String();
}

} // namespace debug
} // namespace qf
