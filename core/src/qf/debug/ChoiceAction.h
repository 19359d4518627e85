// A developer action that picks one of a set of labelled values: it reads the
// current value through a getter and sets a chosen one through a setter.
#pragma once

#include "qf/String.h"
#include "qf/debug/Action.h"

#include <functional>
#include <utility>
#include <vector>

namespace qf {
namespace debug {

template <typename T>
class ChoiceAction : public Action {
public:
    struct Choice {
        CString label;
        T value;
    };

    ChoiceAction(const char* name, std::function<T()> getter, std::function<void(T)> setter)
        : m_Name(name ? name : ""), m_Getter(std::move(getter)), m_Setter(std::move(setter))
    {
    }

    // Records one more choice; returns this action so choices can be chained.
    ChoiceAction& Add(const CString& label, T value)
    {
        m_Choices.push_back(Choice{label, value});
        return *this;
    }

    const CString& GetName() const { return m_Name; }
    const std::vector<Choice>& GetChoices() const { return m_Choices; }

private:
    CString m_Name;
    std::function<T()> m_Getter;
    std::function<void(T)> m_Setter;
    std::vector<Choice> m_Choices;
};

} // namespace debug
} // namespace qf
