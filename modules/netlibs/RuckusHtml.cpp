// Loads libxml2 by its library name, once, and finds the HTML calls.
#include "netlibs/RuckusHtml.h"

#include <dlfcn.h>

namespace qf::ruckus {

namespace {

template <class Function>
bool HtmlFind(void* library, const char* name, Function& into)
{
    into = reinterpret_cast<Function>(dlsym(library, name));
    return into != nullptr;
}

const RuckusHtml* LoadHtml()
{
    static RuckusHtml s_Html;
    // Kept for the life of the process, local so that its symbols never
    // stand in for the program's.
    void* library = dlopen(ZT_XML2_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    RuckusHtml& h = s_Html;
    const bool found = HtmlFind(library, "xmlInitParser", h.m_InitParser)
                       && HtmlFind(library, "htmlReadMemory", h.m_ReadMemory)
                       && HtmlFind(library, "htmlDocDumpMemory", h.m_DumpMemory)
                       && HtmlFind(library, "xmlFreeDoc", h.m_FreeDoc)
                       && HtmlFind(library, "xmlUnlinkNode", h.m_UnlinkNode)
                       && HtmlFind(library, "xmlFreeNode", h.m_FreeNode)
                       && HtmlFind(library, "xmlRemoveProp", h.m_RemoveProp)
                       && HtmlFind(library, "xmlGetProp", h.m_GetProp)
                       && HtmlFind(library, "xmlSetProp", h.m_SetProp)
                       && HtmlFind(library, "xmlFree", h.m_Free) && *h.m_Free;
    if (!found)
        return nullptr;
    h.m_InitParser();
    return &s_Html;
}

} // namespace

const RuckusHtml* RuckusHtml::Get()
{
    static const RuckusHtml* s_Loaded = LoadHtml();
    return s_Loaded;
}

} // namespace qf::ruckus
