// libcurl and libxml2 as the clients of the maker's services use them (the
// back-end client, the platform SDK's picture cache and request engine),
// loaded the first time one needs them: linked into the program, they and the many libraries they
// bring (TLS, Kerberos, LDAP, Unicode tables) would load, and slow the GL
// driver's own loading, at every start, long before (or without) any request.
#pragma once

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace qf::ruckus {

// The libcurl calls of the clients' transfers and URL checks.
struct RuckusCurl {
    decltype(&curl_global_init) m_GlobalInit;
    decltype(&curl_easy_init) m_EasyInit;
    decltype(&curl_easy_setopt) m_EasySetOpt;
    decltype(&curl_easy_perform) m_EasyPerform;
    decltype(&curl_easy_getinfo) m_EasyGetInfo;
    decltype(&curl_easy_cleanup) m_EasyCleanup;
    decltype(&curl_easy_reset) m_EasyReset;
    decltype(&curl_slist_append) m_SlistAppend;
    decltype(&curl_slist_free_all) m_SlistFreeAll;
    decltype(&curl_easy_strerror) m_EasyStrError;
    decltype(&curl_multi_init) m_MultiInit;
    decltype(&curl_multi_add_handle) m_MultiAddHandle;
    decltype(&curl_multi_remove_handle) m_MultiRemoveHandle;
    decltype(&curl_multi_perform) m_MultiPerform;
    decltype(&curl_multi_info_read) m_MultiInfoRead;
    decltype(&curl_multi_poll) m_MultiPoll;
    decltype(&curl_multi_wakeup) m_MultiWakeup;
    decltype(&curl_multi_cleanup) m_MultiCleanup;
    decltype(&curl_url) m_URL;
    decltype(&curl_url_set) m_URLSet;
    decltype(&curl_url_get) m_URLGet;
    decltype(&curl_url_cleanup) m_URLCleanup;
    decltype(&curl_free) m_Free;

    // The process's libcurl, loaded on the first call and kept; null when it
    // or one of its calls cannot be found.
    static const RuckusCurl* Get();
};

// The libxml2 calls of the XML answers.
struct RuckusXml {
    decltype(&xmlInitParser) m_InitParser;
    decltype(&xmlSetGenericErrorFunc) m_SetGenericErrorFunc;
    decltype(&xmlSetStructuredErrorFunc) m_SetStructuredErrorFunc;
    decltype(&xmlReadMemory) m_ReadMemory;
    decltype(&xmlDocGetRootElement) m_DocGetRootElement;
    decltype(&xmlFreeDoc) m_FreeDoc;

    // The process's libxml2, loaded on the first call and kept; null when it
    // or one of its calls cannot be found.
    static const RuckusXml* Get();
};

} // namespace qf::ruckus
