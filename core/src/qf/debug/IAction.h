// An entry of the developer menu: what it shows at the right of its line,
// what choosing it does, and how its value is saved, loaded and reset. The
// registry (ActionList) shares each with whoever registered it.
#pragma once

#include "qf/String.h"

namespace qf {
namespace debug {

class IActionValues;

class IAction {
public:
    IAction() = default;
    IAction(const IAction&) = delete;
    IAction& operator=(const IAction&) = delete;
    virtual ~IAction() = default;

    // The text at the right of the entry's line.
    virtual String GetAnnotation() const = 0;
    // Runs the entry when it is chosen.
    virtual void OnAction() = 0;
    // Loads the entry's value saved under `key`; nothing by default.
    virtual void Deserialize(const IActionValues& values, const char* key);
    // Stores the entry's value under `key`; nothing by default.
    virtual void Serialize(IActionValues& values, const char* key) const;
    // Restores the default value; nothing by default.
    virtual void Reset() {}
    // Whether choosing the entry acts on it rather than opening it as a folder.
    virtual bool Actionable() const { return true; }
};

// The line of a folder: the registry adds one for every folder of a path.
class NodeAction final : public IAction {
public:
    String GetAnnotation() const override;
    void OnAction() override {}
    bool Actionable() const override { return false; }
};

} // namespace debug
} // namespace qf
