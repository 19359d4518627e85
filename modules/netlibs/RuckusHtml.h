// libxml2's HTML parser and writer as the platform SDK's panel uses them to
// keep an offline copy of a page, loaded on first use as the XML readers are
// (linked in, libxml2 would load at every start).
#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

namespace qf::ruckus {

struct RuckusHtml {
    decltype(&xmlInitParser) m_InitParser;
    decltype(&htmlReadMemory) m_ReadMemory;
    decltype(&htmlDocDumpMemory) m_DumpMemory;
    decltype(&xmlFreeDoc) m_FreeDoc;
    decltype(&xmlUnlinkNode) m_UnlinkNode;
    decltype(&xmlFreeNode) m_FreeNode;
    decltype(&xmlRemoveProp) m_RemoveProp;
    decltype(&xmlGetProp) m_GetProp;
    decltype(&xmlSetProp) m_SetProp;
    // libxml2's own release of what it handed out (a variable of the
    // library's, hence a pointer to it).
    xmlFreeFunc* m_Free;

    // The process's libxml2, loaded on the first call and kept; null when it
    // or one of its calls cannot be found.
    static const RuckusHtml* Get();
};

} // namespace qf::ruckus
