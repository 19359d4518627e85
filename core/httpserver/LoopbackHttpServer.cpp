// The loopback test server: one thread accepts connections on 127.0.0.1 and
// serves them one at a time, keeping a connection open between well-behaved
// answers; a wake-up pipe and a hang-up of the current connection stop it.
#include "LoopbackHttpServer.h"

#include "HttpService.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cctype>
#include <optional>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zt {

// A certificate authority and a server certificate for 127.0.0.1 signed by it.
struct HttpServerCredentials {
    // The struct owns the key and the certificate, and its destructor frees them.
    EVP_PKEY* m_Key = nullptr;
    X509* m_Certificate = nullptr;
    // Where clients find the authority to trust, in PEM form. Empty until the folder for it has
    // been made.
    std::string m_CAFilePath;

    ~HttpServerCredentials()
    {
        // Both free functions accept null, so credentials that were only partly made, or never,
        // can be destroyed too.
        X509_free(m_Certificate);
        EVP_PKEY_free(m_Key);
    }
};

namespace {

// Longest request header block the server reads before it hangs up.
constexpr size_t kHttpServerMaxHeaderBytes = 64 * 1024;
// The size of the one block WriteFiller() sends over and over.
constexpr size_t kHttpServerChunkBytes = 64 * 1024;
// Request bodies a test client sends are small.
constexpr size_t kHttpServerMaxBodyBytes = 16 * 1024 * 1024;

// The Content-Length of a request's header block (0 without one); nothing
// for a length that is not a number or is too large to take.
std::optional<size_t> DeclaredBodyBytes(const std::string& headers)
{
    // Starting at the first line end skips the request line, which is no header.
    size_t at = headers.find("\r\n");
    // `at` is the line end before the next header. For "GET / HTTP/1.1\r\nContent-Length:
    // 5\r\n\r\n" it is 14, so the first header starts at 16. The empty last line moves `at` to the
    // final "\r\n", where at + 2 equals the size and the loop ends.
    while (at != std::string::npos && at + 2 < headers.size()) {
        const size_t start = at + 2;
        const size_t end = headers.find("\r\n", start);
        const std::string line = headers.substr(start, end - start);
        const size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Without a colon `name` is the whole line, so the colon is checked as well; a bare
        // "content-length" must not match.
        if (colon != std::string::npos && name == "content-length") {
            std::string value = line.substr(colon + 1);
            // A value of blanks only is erased whole here and then refused as empty.
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            // Nine digits at most keep stoul from overflowing; the size limit is then checked on
            // the number.
            if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            const size_t bytes = std::stoul(value);
            if (bytes > kHttpServerMaxBodyBytes)
                return std::nullopt;
            // The first Content-Length decides; later ones are not looked at.
            return bytes;
        }
        at = end;
    }
    return size_t(0);
}

// `value` is written in OpenSSL's configuration syntax, such as "critical,CA:TRUE". Extensions are
// appended in call order, and false means that the text was not understood or the extension not
// added.
bool HttpServerAddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Gives the text its context: "hash" is worked out from the certificate's public key and
    // "keyid" is read from the issuer, so both must be in place before the call.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext() stores a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// Without an issuer the certificate names itself as issuer, and issuerKey must then be its own
// key. The caller owns the result; null means that a step failed and nothing is left to free.
X509* HttpServerMakeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer,
                                EVP_PKEY* issuerKey, bool authority)
{
    X509* certificate = X509_new();
    if (!certificate)
        return nullptr;
    // Versions count from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Valid from an hour ago, which tolerates small clock differences, until 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    // This name belongs to the certificate, so adding to it changes the certificate directly and
    // it is not freed here.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    X509* signer = issuer ? issuer : certificate;
    // Comes after the subject is filled in, because a self-signed certificate copies its own
    // subject.
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    // The authority needs this identifier too: the server certificate's "keyid:always" below is
    // read from it.
    bool ok = HttpServerAddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    if (authority) {
        ok = ok && HttpServerAddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && HttpServerAddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && HttpServerAddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
        ok = ok && HttpServerAddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && HttpServerAddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
        // Clients connect to a bare address, which is checked against an IP entry here and not
        // against a DNS name.
        ok = ok && HttpServerAddExtension(certificate, signer, NID_subject_alt_name, "IP:127.0.0.1");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    // X509_sign() returns the signature's size, so success is any value above 0.
    if (!ok || X509_sign(certificate, issuerKey, EVP_sha256()) <= 0) {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

// Makes a fresh authority, lets it sign one server certificate and writes only the authority's
// certificate to disk. The authority's key is freed on return, so nothing more can be signed with
// it.
bool HttpServerMakeCredentials(HttpServerCredentials& credentials)
{
    EVP_PKEY* authorityKey = EVP_EC_gen("P-256");
    credentials.m_Key = EVP_EC_gen("P-256");
    if (!authorityKey || !credentials.m_Key) {
        // m_Key is left to the destructor of `credentials`; the authority's key has no other
        // owner.
        EVP_PKEY_free(authorityKey);
        return false;
    }
    X509* authority = HttpServerMakeCertificate(authorityKey, "Zebtown test authority", 1, nullptr, authorityKey,
                                                true);
    if (authority)
        credentials.m_Certificate = HttpServerMakeCertificate(credentials.m_Key, "127.0.0.1", 2, authority,
                                                              authorityKey, false);
    // Stays false unless both certificates were made and the file was written in full.
    bool written = false;
    if (credentials.m_Certificate) {
        // Below the temporary folder, which each test process has of its own.
        const char* temporary = std::getenv("TMPDIR");
        std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/loopback-tls-XXXXXX";
        // mkdtemp() replaces the X's inside `folder` itself, so the string holds the real name
        // afterwards.
        if (mkdtemp(folder.data()))
            credentials.m_CAFilePath = folder + "/authority.pem";
        // Without a folder there is nowhere to write, and the function returns false.
        if (credentials.m_CAFilePath.empty()) {
        } else if (FILE* file = std::fopen(credentials.m_CAFilePath.c_str(), "wb")) {
            written = PEM_write_X509(file, authority) == 1;
            // fclose() stands first so that the file is closed even after a failed write. Its own
            // result counts because buffered bytes may only be written then.
            written = std::fclose(file) == 0 && written;
        }
    }
    X509_free(authority);
    EVP_PKEY_free(authorityKey);
    return written;
}

} // namespace

// The constructor sets up everything and starts m_Thread, which runs Serve() and is the only
// thread that touches a connection's bytes. The public methods run on the caller's threads and
// meet it in the fields behind m_Lock; the listener, pipe, port and TLS context are set before the
// thread starts and are read without it.
class LoopbackHttpServer::Impl {
public:
    explicit Impl(bool tls);
    ~Impl();

    void Serve();

    // One connection: plain or TLS.
    struct Connection {
        // Serve() opens and closes both members; a Connection only carries them to the methods
        // below.
        int m_Socket = -1;
        // Null on a plain connection, which is how Read(), Write() and WaitReadable() tell the two
        // kinds apart.
        SSL* m_Ssl = nullptr;
    };
    // Reads some bytes; 0 on end, error or stop.
    size_t Read(Connection& connection, char* bytes, size_t size);
    bool Write(Connection& connection, const char* bytes, size_t size);
    // Whether the client has something to say (or hung up); false when the
    // server stops first.
    bool WaitReadable(Connection& connection);
    // Serves requests on one connection until either side ends it.
    void ServeConnection(Connection& connection);
    // Answers one request; false when the connection must close.
    bool Answer(Connection& connection, const std::string& path);
    // Sends `bytes` bytes of made-up body; false when the client stops taking them.
    bool WriteFiller(Connection& connection, uint64_t bytes);

    // Set once the whole constructor has succeeded, and not changed after that.
    bool m_Running = false;
    bool m_Tls;
    uint16_t m_Port = 0;
    int m_Listener = -1;
    // The destructor writes one byte that nobody reads, so each later poll sees the stop as well.
    int m_Wake[2] = {-1, -1};
    SSL_CTX* m_SslContext = nullptr;
    HttpServerCredentials m_Credentials;
    std::thread m_Thread;

    // Guards the fields below it. It is not held while bytes are read or sent, so a slow client
    // cannot block the public methods.
    mutable std::mutex m_Lock;
    bool m_Stopping = false;
    // The socket being served, for the destructor to shut down; -1 between connections.
    int m_Client = -1;
    // Keyed by the request target as sent, query included: "/a" and "/a?x=1" are two entries.
    std::map<std::string, Response> m_Responses;
    // Counts every path asked for, including those without a response.
    std::map<std::string, int> m_RequestCounts;
    int m_TotalRequests = 0;
    // The request line and headers up to and including the blank line, without the body.
    std::string m_LastRequest;
};

LoopbackHttpServer::Impl::Impl(bool tls) : m_Tls(tls)
{
    // A client that hangs up mid-answer must end the write, not the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        // A constructor that returns early leaves m_Running false and starts no thread; the
        // destructor still releases what was made so far.
        if (!HttpServerMakeCredentials(m_Credentials))
            return;
        m_SslContext = SSL_CTX_new(TLS_server_method());
        if (!m_SslContext || SSL_CTX_use_certificate(m_SslContext, m_Credentials.m_Certificate) != 1
            || SSL_CTX_use_PrivateKey(m_SslContext, m_Credentials.m_Key) != 1)
            return;
    }
    if (pipe(m_Wake) != 0)
        return;
    std::string error;
    // Port 0 lets the system pick a free one, which m_Port then holds, so servers side by side do
    // not collide.
    m_Listener = ListenOnLoopback(0, 16, m_Port, error);
    if (m_Listener < 0)
        return;
    // Set before the thread starts, which is the last step because Serve() needs all of the above.
    m_Running = true;
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::Impl::~Impl()
{
    {
        // Serve() clears m_Client under this lock before it closes the socket, so the number shut
        // down here cannot already belong to another descriptor.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
        if (m_Client >= 0)
            shutdown(m_Client, SHUT_RDWR);
    }
    if (m_Wake[1] >= 0) {
        char byte = 0;
        // Ends a wait in poll(), while the shutdown above ends a handshake, read or write that is
        // blocked.
        [[maybe_unused]] ssize_t written = write(m_Wake[1], &byte, 1);
    }
    // The thread must be gone before the descriptors and the TLS context it uses are released.
    if (m_Thread.joinable())
        m_Thread.join();
    for (int descriptor : {m_Listener, m_Wake[0], m_Wake[1]}) {
        if (descriptor >= 0)
            close(descriptor);
    }
    SSL_CTX_free(m_SslContext);
}

void LoopbackHttpServer::Impl::Serve()
{
    for (;;) {
        // Waits without a time limit. While one client is served, others queue in the listener's
        // backlog.
        int client = AcceptUnlessWoken(m_Listener, m_Wake[0], -1);
        if (client == kAcceptWoken)
            return;
        if (client < 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Either the destructor finds m_Client set and shuts it down, or the stop is seen
            // here; checking and setting under one lock leaves no gap between the two.
            if (m_Stopping) {
                close(client);
                return;
            }
            m_Client = client;
        }
        Connection connection;
        connection.m_Socket = client;
        bool ready = true;
        if (m_Tls) {
            connection.m_Ssl = SSL_new(m_SslContext);
            // The handshake runs on this thread and blocks it. If it fails, the connection is
            // dropped without reading a request.
            ready = connection.m_Ssl && SSL_set_fd(connection.m_Ssl, client) == 1
                    && SSL_accept(connection.m_Ssl) == 1;
        }
        if (ready)
            ServeConnection(connection);
        if (connection.m_Ssl) {
            // A closing message makes sense only after a finished handshake. SSL_free() leaves the
            // socket open, since SSL_set_fd() does not hand over its ownership.
            if (ready)
                SSL_shutdown(connection.m_Ssl);
            SSL_free(connection.m_Ssl);
        }
        // The handshake a client refuses leaves errors behind on this thread.
        ERR_clear_error();
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Cleared before the close, so the destructor never shuts down a number that has been
            // given out again.
            m_Client = -1;
        }
        close(client);
    }
}

bool LoopbackHttpServer::Impl::WaitReadable(Connection& connection)
{
    // Bytes that OpenSSL has already decrypted no longer show on the socket; without this check
    // the poll could wait for ever while they lie ready.
    if (connection.m_Ssl && SSL_pending(connection.m_Ssl) > 0)
        return true;
    pollfd waits[2] = {{connection.m_Socket, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
    while (poll(waits, 2, -1) < 0) {
    }
    // A stop wins over waiting bytes. A hang-up also counts as readable, and the read that follows
    // reports the end.
    return waits[1].revents == 0;
}

size_t LoopbackHttpServer::Impl::Read(Connection& connection, char* bytes, size_t size)
{
    if (!WaitReadable(connection))
        return 0;
    if (connection.m_Ssl) {
        int read = SSL_read(connection.m_Ssl, bytes, static_cast<int>(size));
        // The end of the stream and an error both become 0, and the callers end the connection on
        // either.
        return read > 0 ? static_cast<size_t>(read) : 0;
    }
    ssize_t read = recv(connection.m_Socket, bytes, size, 0);
    return read > 0 ? static_cast<size_t>(read) : 0;
}

bool LoopbackHttpServer::Impl::Write(Connection& connection, const char* bytes, size_t size)
{
    // A write may take only part of the bytes, so the loop goes on with the rest. With size 0
    // nothing is sent and the result is true, which is what an empty body needs.
    while (size > 0) {
        ssize_t written;
        if (connection.m_Ssl)
            written = SSL_write(connection.m_Ssl, bytes, static_cast<int>(size));
        else
            written = send(connection.m_Socket, bytes, size, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool LoopbackHttpServer::Impl::WriteFiller(Connection& connection, uint64_t bytes)
{
    // One block serves for any length, so a huge body costs no more memory than this. 150000 bytes
    // go out as 65536, 65536 and 18928.
    const std::string chunk(kHttpServerChunkBytes, 'z');
    while (bytes > 0) {
        size_t size = bytes < chunk.size() ? static_cast<size_t>(bytes) : chunk.size();
        if (!Write(connection, chunk.data(), size))
            return false;
        bytes -= size;
    }
    return true;
}

void LoopbackHttpServer::Impl::ServeConnection(Connection& connection)
{
    // Holds what was received but not yet used. Bytes past one request stay for the next round, so
    // pipelined requests are answered in order.
    std::string pending;
    char bytes[4096];
    for (;;) {
        size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            // Checked before each read, so a header block without an end is dropped at most one
            // read past the limit.
            if (pending.size() > kHttpServerMaxHeaderBytes)
                return;
            size_t read = Read(connection, bytes, sizeof(bytes));
            if (read == 0)
                return;
            pending.append(bytes, read);
        }
        // The closing blank line is kept, because DeclaredBodyBytes() expects each header line to
        // end in "\r\n".
        std::string headers = pending.substr(0, end + 4);
        pending.erase(0, end + 4);
        // The body is read past, so that the next request on a kept
        // connection starts at its own request line.
        const std::optional<size_t> bodyBytes = DeclaredBodyBytes(headers);
        // With an unusable length nobody can tell where the next request begins, so the connection
        // ends without an answer.
        if (!bodyBytes)
            return;
        while (pending.size() < *bodyBytes) {
            size_t read = Read(connection, bytes, sizeof(bytes));
            if (read == 0)
                return;
            pending.append(bytes, read);
        }
        // Removes just the body; bytes after it already belong to the next request.
        pending.erase(0, *bodyBytes);
        // "GET /path HTTP/1.1": the path is the second word.
        size_t first = headers.find(' ');
        // For "GET /a HTTP/1.1" first is 3 and second is 6, so the path is "/a".
        size_t second = first == std::string::npos ? first : headers.find(' ', first + 1);
        if (second == std::string::npos)
            return;
        std::string path = headers.substr(first + 1, second - first - 1);
        {
            // Counted before the answer goes out, so a client that has its answer finds the
            // request in the counts.
            std::lock_guard<std::mutex> lock(m_Lock);
            ++m_RequestCounts[path];
            ++m_TotalRequests;
            m_LastRequest = headers;
        }
        if (!Answer(connection, path))
            return;
    }
}

bool LoopbackHttpServer::Impl::Answer(Connection& connection, const std::string& path)
{
    // Copied under the lock and sent without it, so SetResponse() neither waits for a slow client
    // nor changes an answer under way.
    Response response;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto found = m_Responses.find(path);
        if (found != m_Responses.end())
            response = found->second;
        else
            response.m_Status = 404;
    }
    // m_Headers goes in as it stands, so each of its lines must end in "\r\n" itself.
    std::string head = "HTTP/1.1 " + std::to_string(response.m_Status) + " " + HttpReasonPhrase(response.m_Status)
                       + "\r\n" + response.m_Headers;
    const std::string& body = response.m_Body;
    switch (response.m_Behaviour) {
    case Behaviour::Complete:
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        // The one case that can keep the connection open: the client knows from the length where
        // the body ends.
        return Write(connection, head.data(), head.size()) && Write(connection, body.data(), body.size());
    case Behaviour::DropMidBody:
        head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        // Half of the promised body is sent and the connection then closed: 10 bytes announced, 5
        // delivered.
        Write(connection, head.data(), head.size()) && Write(connection, body.data(), body.size() / 2);
        return false;
    case Behaviour::StreamUntilClose:
        // No length is given, so only the close marks the end of the body.
        head += "Connection: close\r\n\r\n";
        Write(connection, head.data(), head.size()) && WriteFiller(connection, response.m_StreamBytes);
        return false;
    case Behaviour::DeclaredOversize:
        // The length is announced and also sent in full, so a client may refuse on the header
        // alone or while it reads.
        head += "Content-Length: " + std::to_string(response.m_StreamBytes) + "\r\nConnection: close\r\n\r\n";
        Write(connection, head.data(), head.size()) && WriteFiller(connection, response.m_StreamBytes);
        return false;
    case Behaviour::Stall:
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        // Half of the body is sent and the connection stays open, so a client sees silence and not
        // a close.
        if (Write(connection, head.data(), head.size()) && Write(connection, body.data(), body.size() / 2)) {
            // Nothing more is sent; wait for the client to give up (or the stop).
            char bytes[256];
            // What the client still sends is thrown away. Read() gives 0 when it hangs up or the
            // server stops, and that ends the stall.
            while (Read(connection, bytes, sizeof(bytes)) > 0) {
            }
        }
        return false;
    }
    // Reached only by a behaviour that has no case above.
    return false;
}

// Failures in here are not thrown or returned; ask IsRunning() before using the server.
LoopbackHttpServer::LoopbackHttpServer(bool tls) : m_Impl(std::make_unique<Impl>(tls)) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::IsRunning() const
{
    // Needs no lock, as the value is settled before the constructor returns.
    return m_Impl->m_Running;
}

uint16_t LoopbackHttpServer::GetPort() const
{
    // 0 when the server could not start listening.
    return m_Impl->m_Port;
}

std::string LoopbackHttpServer::GetBaseURL() const
{
    // Uses the address itself, which the server certificate names in its IP entry.
    return std::string(m_Impl->m_Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Impl->m_Port);
}

const std::string& LoopbackHttpServer::GetCAFilePath() const
{
    // Empty for a plain server. The reference is good only as long as the server lives.
    return m_Impl->m_Credentials.m_CAFilePath;
}

void LoopbackHttpServer::SetResponse(const std::string& path, const Response& response)
{
    std::lock_guard<std::mutex> lock(m_Impl->m_Lock);
    // Replaces an earlier response for the path. A request already being answered keeps its own
    // copy, so the change shows from the next one on.
    m_Impl->m_Responses[path] = response;
}

void LoopbackHttpServer::SetResponse(const std::string& path, int status, const std::string& body)
{
    // Fields other than the status and body keep the defaults of Response.
    Response response;
    response.m_Status = status;
    response.m_Body = body;
    SetResponse(path, response);
}

int LoopbackHttpServer::GetRequestCount(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_Impl->m_Lock);
    // Uses find and not [], so that asking about a path adds no entry for it.
    auto found = m_Impl->m_RequestCounts.find(path);
    return found == m_Impl->m_RequestCounts.end() ? 0 : found->second;
}

int LoopbackHttpServer::GetRequestCount() const
{
    std::lock_guard<std::mutex> lock(m_Impl->m_Lock);
    // Covers all paths, including requests answered with 404.
    return m_Impl->m_TotalRequests;
}

std::string LoopbackHttpServer::GetLastRequestHeaders() const
{
    std::lock_guard<std::mutex> lock(m_Impl->m_Lock);
    // Returned as a copy made under the lock, since the next request overwrites the original.
    // Empty before the first request.
    return m_Impl->m_LastRequest;
}

} // namespace zt
