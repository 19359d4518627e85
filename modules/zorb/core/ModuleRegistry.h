// Request modules: parts of the SDK that own requests of their own (core
// state 72), each named by a module id of 65536 plus its place in the order
// of registration, so the request builder can hand a module request back to
// its module.
#pragma once

#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// The bit every module id carries; a core request's module id is 0 or less.
inline constexpr int kModuleIdBit = 0x10000;

class MTX_Module {
public:
    virtual ~MTX_Module() = default;
    virtual void PrepareRequest(int moduleState, Value& parameters) = 0;
    virtual void OnNetworkDone(int moduleState, int requestId, const Value& answer) = 0;
    virtual void OnNetworkError(int moduleState, int requestId, const Value& answer) = 0;
    virtual std::string GetStateName(int moduleState) const = 0;

    // Assigned by the registry; 0 until registered.
    int m_ModuleId = 0;
};

// Modules are owned by whoever made them and stay registered for the
// process's life, as the SDK never removes one.
class ModuleRegistry {
public:
    // Appends `module` and gives it its id; null or a module already listed
    // changes nothing.
    void Add(MTX_Module* module);
    // Null for an id without the module bit or past the registered modules.
    MTX_Module* GetModuleFromId(int id) const;

    static ModuleRegistry& Get();

private:
    std::vector<MTX_Module*> m_ModulesArray;
};

// The process registry's forms.
void MTX_AddModule(MTX_Module* module);
MTX_Module* GetModuleFromId(int id);

} // namespace zorb
