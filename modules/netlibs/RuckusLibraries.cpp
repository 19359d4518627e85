// Loads libcurl and libxml2 by their library names, once each, and finds the
// calls the clients make.
#include "netlibs/RuckusLibraries.h"

#include <dlfcn.h>

namespace qf::ruckus {

namespace {

// Fills one table of function pointers per library at run time, so callers reach libcurl and
// libxml2 without linking them. Each Get runs its loader once through a local static; the loader
// opens the library and looks up every call by name. The result is all or nothing: a complete
// table, or null when the library or a single call is missing. Either result is kept, so a failure
// is not tried again.
template <class Function>
bool RuckusFind(void* library, const char* name, Function& into)
{
    // The cast takes its type from the field passed in, so the name and the field must belong to
    // the same function; the compiler cannot notice a mismatch.
    into = reinterpret_cast<Function>(dlsym(library, name));
    return into != nullptr;
}

// Kept for the life of the process: requests and parsed answers may still be
// in flight while it ends. Local, so its symbols never stand in for the
// program's or the GL driver's.
void* RuckusOpen(const char* name)
{
    // RTLD_NOW resolves the library's own references here, so a missing dependency gives null now
    // instead of ending the process at some later call.
    return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

const RuckusCurl* RuckusLoadCurl()
{
    // Static, because callers keep the returned address for as long as the process runs.
    static RuckusCurl s_Curl;
    void* library = RuckusOpen(ZT_CURL_LIBRARY_NAME);
    if (!library)
        return nullptr;
    RuckusCurl& c = s_Curl;
    // The chain stops at the first name not found and leaves the later fields null, so a libcurl
    // without curl_multi_wakeup, for example, yields no table at all. curl_global_init is only
    // looked up, not called.
    const bool found = RuckusFind(library, "curl_global_init", c.m_GlobalInit)
                       && RuckusFind(library, "curl_easy_init", c.m_EasyInit)
                       && RuckusFind(library, "curl_easy_setopt", c.m_EasySetOpt)
                       && RuckusFind(library, "curl_easy_perform", c.m_EasyPerform)
                       && RuckusFind(library, "curl_easy_getinfo", c.m_EasyGetInfo)
                       && RuckusFind(library, "curl_easy_cleanup", c.m_EasyCleanup)
                       && RuckusFind(library, "curl_easy_reset", c.m_EasyReset)
                       && RuckusFind(library, "curl_slist_append", c.m_SlistAppend)
                       && RuckusFind(library, "curl_slist_free_all", c.m_SlistFreeAll)
                       && RuckusFind(library, "curl_easy_strerror", c.m_EasyStrError)
                       && RuckusFind(library, "curl_multi_init", c.m_MultiInit)
                       && RuckusFind(library, "curl_multi_add_handle", c.m_MultiAddHandle)
                       && RuckusFind(library, "curl_multi_remove_handle", c.m_MultiRemoveHandle)
                       && RuckusFind(library, "curl_multi_perform", c.m_MultiPerform)
                       && RuckusFind(library, "curl_multi_info_read", c.m_MultiInfoRead)
                       && RuckusFind(library, "curl_multi_poll", c.m_MultiPoll)
                       && RuckusFind(library, "curl_multi_wakeup", c.m_MultiWakeup)
                       && RuckusFind(library, "curl_multi_cleanup", c.m_MultiCleanup)
                       && RuckusFind(library, "curl_url", c.m_URL)
                       && RuckusFind(library, "curl_url_set", c.m_URLSet)
                       && RuckusFind(library, "curl_url_get", c.m_URLGet)
                       && RuckusFind(library, "curl_url_cleanup", c.m_URLCleanup)
                       && RuckusFind(library, "curl_free", c.m_Free);
    return found ? &s_Curl : nullptr;
}

const RuckusXml* RuckusLoadXml()
{
    static RuckusXml s_Xml;
    // The HTML loader opens the same library name; dlopen then returns the library already loaded
    // and counts one more use.
    void* library = RuckusOpen(ZT_XML2_LIBRARY_NAME);
    if (!library)
        return nullptr;
    RuckusXml& x = s_Xml;
    // Unlike the HTML loader, this one finds xmlInitParser without calling it.
    const bool found = RuckusFind(library, "xmlInitParser", x.m_InitParser)
                       && RuckusFind(library, "xmlSetGenericErrorFunc", x.m_SetGenericErrorFunc)
                       && RuckusFind(library, "xmlSetStructuredErrorFunc", x.m_SetStructuredErrorFunc)
                       && RuckusFind(library, "xmlReadMemory", x.m_ReadMemory)
                       && RuckusFind(library, "xmlDocGetRootElement", x.m_DocGetRootElement)
                       && RuckusFind(library, "xmlFreeDoc", x.m_FreeDoc);
    return found ? &s_Xml : nullptr;
}

} // namespace

const RuckusCurl* RuckusCurl::Get()
{
    // The language runs this initializer once even when several threads arrive together; the
    // others wait for the result.
    static const RuckusCurl* s_Loaded = RuckusLoadCurl();
    return s_Loaded;
}

const RuckusXml* RuckusXml::Get()
{
    // Separate from libcurl's static, so either library can be missing without affecting the
    // other.
    static const RuckusXml* s_Loaded = RuckusLoadXml();
    return s_Loaded;
}

} // namespace qf::ruckus
