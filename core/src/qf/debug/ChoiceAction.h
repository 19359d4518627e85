// A developer menu entry that picks one of a set of labelled values: it
// reads the current value through a target variable or a getter and sets a
// chosen one through a setter (or the target).
#pragma once

#include "qf/String.h"
#include "qf/debug/IAction.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qf {
namespace debug {

class ChoiceActionBase : public IAction {
public:
    struct Choice {
        CString label;
        std::function<void()> select;
    };

    const std::vector<Choice>& GetChoices() const { return m_Choices; }

protected:
    std::vector<Choice> m_Choices;
};

template <typename T>
class ChoiceAction final : public ChoiceActionBase {
public:
    ChoiceAction(T* target, std::function<T()> getter, std::function<void(const T&)> setter,
                 std::function<void()> changed = {})
        : m_Target(target), m_Getter(std::move(getter)), m_Setter(std::move(setter)), m_Changed(std::move(changed))
    {
    }

    // Records one more choice (a label or value already present keeps its
    // first pairing); returns this action so choices can be chained.
    ChoiceAction& Add(const CString& label, const T& value)
    {
        m_Labels.emplace(value, label);
        m_Values.emplace(label, value);
        m_Choices.push_back(Choice{ label, [this, value] { InterfaceSetter(value); } });
        return *this;
    }

    void InterfaceSetter(const T& value)
    {
        if (m_Setter)
            m_Setter(value);
        else if (m_Target)
            *m_Target = value;
        if (m_Changed)
            m_Changed();
    }

    // The label recorded for `value`, or "?".
    CString GetLabel(const T& value) const
    {
        const auto found = m_Labels.find(value);
        return found == m_Labels.end() ? CString("?") : found->second;
    }

    String GetAnnotation() const override
    {
        if (m_Target)
            return StringFromCString(GetLabel(*m_Target));
        if (m_Getter)
            return StringFromCString(GetLabel(m_Getter()));
        return StringFromCString("?");
    }
    void OnAction() override {}
    void Deserialize(const IActionValues&, const char*) override {}
    void Serialize(IActionValues&, const char*) const override {}
    void Reset() override {}

private:
    T* m_Target;
    std::function<T()> m_Getter;
    std::function<void(const T&)> m_Setter;
    std::map<T, CString> m_Labels;
    std::map<CString, T> m_Values;
    std::function<void()> m_Changed;
};

// The handle AddChoice returns: choices are added through it.
template <typename T>
using ChoiceActionRef = std::shared_ptr<ChoiceAction<T>>;

} // namespace debug
} // namespace qf
