// The loaders find the run-time libcurl and libxml2 by the names the build
// read from them, once, and their calls work.
#include "netlibs/RuckusLibraries.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qf::ruckus::RuckusCurl;
using qf::ruckus::RuckusXml;

// Puts each loaded library through one small job: a curl handle is made, given an address and
// freed, a URL is split into its parts, and a short XML text is parsed. A second Get must return
// the same pointer, so every caller shares one set of calls. No transfer is started.
TEST(RuckusLibraries, CurlIsLoadedOnceAndItsCallsWork)
{
    const RuckusCurl* curl = RuckusCurl::Get();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(RuckusCurl::Get(), curl);

    CURL* handle = curl->m_EasyInit();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(curl->m_EasySetOpt(handle, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
    curl->m_EasyCleanup(handle);

    CURLU* url = curl->m_URL();
    ASSERT_NE(url, nullptr);
    ASSERT_EQ(curl->m_URLSet(url, CURLUPART_URL, "https://example.invalid:8443/p?x=1", 0), CURLUE_OK);
    char* host = nullptr;
    ASSERT_EQ(curl->m_URLGet(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
    EXPECT_STREQ(host, "example.invalid");
    // libcurl allocated the host text, so libcurl's own free has to release it.
    curl->m_Free(host);
    curl->m_URLCleanup(url);
}

TEST(RuckusLibraries, XmlIsLoadedOnceAndParses)
{
    const RuckusXml* xml = RuckusXml::Get();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(RuckusXml::Get(), xml);

    xml->m_InitParser();
    const char text[] = "<time>1</time>";
    // The length leaves out the terminating zero, and XML_PARSE_NONET keeps the parser from
    // fetching anything over the network.
    xmlDocPtr document = xml->m_ReadMemory(text, int(std::strlen(text)), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr);
    const xmlNode* root = xml->m_DocGetRootElement(document);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "time");
    xml->m_FreeDoc(document);
}

} // namespace
