// Developer menu entries that edit a value through accessors: switches,
// whole numbers, sliders, colours, vectors and read-only text lines. Each
// shows its value at the right of its line and saves it under its path.
#pragma once

#include "qf/math/Color.h"
#include "qf/String.h"
#include "qf/debug/IAction.h"

#include <array>
#include <functional>
#include <memory>

namespace qf {
namespace debug {

// A switch: choosing it flips the value.
class BoolAction final : public IAction {
public:
    BoolAction(std::function<bool()> getter, std::function<void(bool)> setter);
    String GetAnnotation() const override;
    void OnAction() override;
    void Deserialize(const IActionValues& values, const char* key) override;
    void Serialize(IActionValues& values, const char* key) const override;

private:
    std::function<bool()> m_Getter;
    std::function<void(bool)> m_Setter;
};

// A whole number kept within [minimum, maximum].
class IntAction final : public IAction {
public:
    IntAction(std::function<int()> getter, std::function<void(int)> setter, int minimum, int maximum);
    String GetAnnotation() const override;
    void OnAction() override {}
    void Deserialize(const IActionValues& values, const char* key) override;
    void Serialize(IActionValues& values, const char* key) const override;
    // Sets `value`, brought into the range.
    void SetValue(int value);
    int GetMinimum() const { return m_Minimum; }
    int GetMaximum() const { return m_Maximum; }

private:
    std::function<int()> m_Getter;
    std::function<void(int)> m_Setter;
    int m_Minimum;
    int m_Maximum;
};

// A slider between two bounds.
class FloatAction final : public IAction {
public:
    FloatAction(std::function<float()> getter, std::function<void(float)> setter, float minimum, float maximum,
                std::function<void()> changed = {});
    String GetAnnotation() const override;
    void OnAction() override {}
    void Deserialize(const IActionValues& values, const char* key) override;
    void Serialize(IActionValues& values, const char* key) const override;
    // Calls the setter with `value`, then the change callback.
    void SetValue(float value);
    float GetValue() const { return m_Getter ? m_Getter() : 0.0f; }
    float GetMinimum() const { return m_Minimum; }
    float GetMaximum() const { return m_Maximum; }

private:
    std::function<float()> m_Getter;
    std::function<void(float)> m_Setter;
    std::function<void()> m_Changed;
    float m_Minimum;
    float m_Maximum;
};

// Sliders over `N` numbers (the channels of a colour, a vector's parts).
template <int N>
class ChannelsAction : public IAction {
public:
    using Getters = std::array<std::function<float()>, N>;
    using Setters = std::array<std::function<void(float)>, N>;
    using Bounds = std::array<float, N>;

    ChannelsAction(Getters getters, Setters setters, Bounds minimum, Bounds maximum);
    String GetAnnotation() const override;
    void OnAction() override {}
    void Deserialize(const IActionValues& values, const char* key) override;
    void Serialize(IActionValues& values, const char* key) const override;

    float GetValue(int channel) const;
    void SetValue(int channel, float value);
    float GetMinimum(int channel) const { return m_Minimum[channel]; }
    float GetMaximum(int channel) const { return m_Maximum[channel]; }

protected:
    Getters m_Getters;
    Setters m_Setters;
    Bounds m_Minimum;
    Bounds m_Maximum;
};

using Vector2Action = ChannelsAction<2>;
using Vector3Action = ChannelsAction<3>;
using Vector4Action = ChannelsAction<4>;

// Four sliders (red, green, blue, alpha), each within its channel's range
// between the two colours.
class ColorAction final : public ChannelsAction<4> {
public:
    ColorAction(Getters getters, Setters setters, Color minimum, Color maximum);
    // Sliders over a colour variable's channels.
    static std::shared_ptr<ColorAction> ForVariable(Color* variable, Color minimum, Color maximum);
};

// A line that shows text produced on demand.
class TextAction final : public IAction {
public:
    explicit TextAction(std::function<CString()> getter);
    String GetAnnotation() const override;
    void OnAction() override {}

private:
    std::function<CString()> m_Getter;
};

} // namespace debug
} // namespace qf
