// The list of request modules and the ids that index it.
#include "zorb/core/ModuleRegistry.h"

#include <algorithm>

namespace zorb {

void ModuleRegistry::Add(MTX_Module* module) {
    // A repeated Add must not renumber a module whose id may already be in use.
    if (!module || std::find(m_ModulesArray.begin(), m_ModulesArray.end(), module) != m_ModulesArray.end())
        return;
    // The size before the append is the module's index: the first gets 65536, the second 65537.
    module->m_ModuleId = kModuleIdBit + static_cast<int>(m_ModulesArray.size());
    m_ModulesArray.push_back(module);
}

MTX_Module* ModuleRegistry::GetModuleFromId(int id) const {
    // Negative ids need their own test, since -1 has the module bit set too.
    if (id < 0 || !(id & kModuleIdBit))
        return nullptr;
    // The low 16 bits are the index: 65538 gives 2.
    size_t index = static_cast<size_t>(id & 0xFFFF);
    return index < m_ModulesArray.size() ? m_ModulesArray[index] : nullptr;
}

ModuleRegistry& ModuleRegistry::Get() {
    static ModuleRegistry registry;
    return registry;
}

void MTX_AddModule(MTX_Module* module) {
    ModuleRegistry::Get().Add(module);
}

MTX_Module* GetModuleFromId(int id) {
    return ModuleRegistry::Get().GetModuleFromId(id);
}

} // namespace zorb
