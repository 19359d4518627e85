// The loopback service: one thread accepts, one thread per connection reads
// requests through the parser and writes the handler's answers; a wake-up
// pipe that is never drained tells every thread to stop.
#include "HttpService.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zt {

namespace {

// send() may take only part of the bytes, so the loop goes on from `done`. False means the
// connection is of no further use.
bool HttpServiceWriteAll(int socket, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

const char* HttpReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The result ends with the blank line. Serve() relies on that when it puts an answer's extra
// headers in front of the last two bytes.
std::string HttpAnswerHead(int status, const std::string& contentType, size_t bodyBytes, bool close)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + HttpReasonPhrase(status) + "\r\n";
    if (!contentType.empty())
        head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + std::to_string(bodyBytes) + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    return head + "\r\n";
}

int ListenOnLoopback(uint16_t port, int backlog, uint16_t& boundPort, std::string& error)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    // getsockname() overwrites `address` with the port really bound, which matters when `port` is
    // 0.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || listen(listener, backlog) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The text for errno is taken before close(), which may change errno.
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        close(listener);
        return -1;
    }
    boundPort = ntohs(address.sin_port);
    return listener;
}

HttpService::~HttpService()
{
    Stop();
}

bool HttpService::Start(uint16_t port, Handler handler, std::string& error, Logger logger)
{
    // A client that hangs up mid-answer must end the write, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    m_Handler = std::move(handler);
    m_Logger = std::move(logger);
    if (pipe2(m_Wake, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    m_Listener = ListenOnLoopback(port, kMaxConnections, m_Port, error);
    if (m_Listener < 0) {
        // Nothing is left open, so Start may be tried again on another port.
        close(m_Wake[0]);
        close(m_Wake[1]);
        m_Wake[0] = m_Wake[1] = -1;
        return false;
    }
    // Started last, since the thread reads the handler, logger, pipe and listener without a lock.
    m_AcceptThread = std::thread([this] { Accept(); });
    return true;
}

void HttpService::Stop()
{
    {
        // The flag and the shutdowns share one lock, so Accept() either added its client in time
        // to be shut down here or sees m_Stopping and adds none. The shutdown frees threads
        // blocked in a send or receive.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
        for (Client& client : m_Clients)
            shutdown(client.m_Socket, SHUT_RDWR);
    }
    if (m_Wake[1] >= 0) {
        char byte = 0;
        // Nobody reads this byte, so the pipe stays readable and each thread that polls it wakes,
        // however many there are.
        [[maybe_unused]] ssize_t written = write(m_Wake[1], &byte, 1);
    }
    if (m_AcceptThread.joinable())
        m_AcceptThread.join();
    // No thread adds clients any more.
    for (Client& client : m_Clients) {
        // Joined without m_Lock, because Serve() takes that lock at its end to set m_Done. The
        // socket is closed after the join, when no thread uses its number any more.
        if (client.m_Thread.joinable())
            client.m_Thread.join();
        close(client.m_Socket);
    }
    m_Clients.clear();
    for (int* descriptor : {&m_Listener, &m_Wake[0], &m_Wake[1]}) {
        // The -1 makes a second Stop(), such as the destructor's, find nothing to close or wake.
        if (*descriptor >= 0)
            close(*descriptor);
        *descriptor = -1;
    }
}

void HttpService::Log(const std::string& line)
{
    // Called from the accept thread and from connection threads, so a logger must bear concurrent
    // calls.
    if (m_Logger)
        m_Logger(line);
}

void HttpService::ReapFinished()
{
    // Finished clients move to a list of this call's own, so that joining and closing happen
    // without m_Lock.
    std::list<Client> finished;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (auto it = m_Clients.begin(); it != m_Clients.end();) {
            // Taken before the splice, after which `it` belongs to the other list.
            auto next = std::next(it);
            if (it->m_Done)
                finished.splice(finished.end(), m_Clients, it);
            it = next;
        }
    }
    for (Client& client : finished) {
        client.m_Thread.join();
        close(client.m_Socket);
    }
}

int AcceptUnlessWoken(int listener, int wake, int timeoutMilliseconds)
{
    pollfd waits[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(waits, 2, timeoutMilliseconds) < 0)
        return kAcceptNone;
    // The wake-up is looked at first, so a stop wins over a connection that is waiting.
    if (waits[1].revents)
        return kAcceptWoken;
    if (!waits[0].revents)
        return kAcceptNone;
    int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return socket < 0 ? kAcceptNone : socket;
}

void HttpService::Accept()
{
    for (;;) {
        // Wakes now and then to join the threads of ended connections.
        int socket = AcceptUnlessWoken(m_Listener, m_Wake[0], 1000);
        if (socket == kAcceptWoken)
            return;
        // Runs before the limit is checked, so connections that have ended do not use up places.
        ReapFinished();
        if (socket < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_Lock);
        // Stop() may have run since the poll; a client added now would miss its shutdown.
        if (m_Stopping) {
            close(socket);
            return;
        }
        if (static_cast<int>(m_Clients.size()) >= kMaxConnections) {
            HttpServiceWriteAll(socket, HttpAnswerHead(503, "", 0, true));
            close(socket);
            Log("refused a connection: " + std::to_string(kMaxConnections) + " are open");
            continue;
        }
        // A std::list never moves its elements, so the reference given to the thread stays good
        // while other clients come and go, and also when ReapFinished() splices this one.
        Client& client = m_Clients.emplace_back();
        client.m_Socket = socket;
        client.m_Thread = std::thread([this, &client] { Serve(client); });
    }
}

bool HttpService::WaitReadable(int socket)
{
    pollfd waits[2] = {{socket, POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
    int ready;
    // A signal starts the full idle wait again; a timeout gives 0 and ends the connection.
    while ((ready = poll(waits, 2, kIdleMilliseconds)) < 0 && errno == EINTR) {
    }
    // A hang-up also counts as ready; the recv() in Serve() then returns 0 and ends the loop.
    return ready > 0 && waits[1].revents == 0;
}

void HttpService::Serve(Client& client)
{
    HttpRequestParser parser(m_BodyLimit);
    HttpParseResult state = HttpParseResult::NeedMore;
    char bytes[4096];
    for (;;) {
        // Bytes are read only when the parser lacks some. After Next() the state may already be
        // Complete or Bad, and is then handled without waiting on the socket.
        if (state == HttpParseResult::NeedMore) {
            if (!WaitReadable(client.m_Socket))
                break;
            ssize_t read = recv(client.m_Socket, bytes, sizeof(bytes), 0);
            if (read <= 0)
                break;
            state = parser.Feed(bytes, static_cast<size_t>(read));
            continue;
        }
        if (state == HttpParseResult::Bad) {
            Log("bad request: answered 400 and closed");
            HttpServiceWriteAll(client.m_Socket, HttpAnswerHead(400, "", 0, true));
            break;
        }
        // Refers to the parser's own request, so it must not be used after Next() below.
        const HttpRequest& request = parser.GetRequest();
        HttpAnswer answer = m_Handler(request);
        Log(request.m_Method + " " + request.m_Target + " -> "
            + (answer.m_Close ? std::string("closed") : std::to_string(answer.m_Status)));
        if (answer.m_Close)
            break;
        bool close = request.GetHeader("Connection") == "close";
        std::string head = HttpAnswerHead(answer.m_Status, answer.m_ContentType, answer.m_Body.size(), close);
        // Before the last two bytes is the place after the final header line and ahead of the
        // blank line.
        head.insert(head.size() - 2, answer.m_ExtraHeaders);
        // HEAD gets the Content-Length of the body but not the body itself.
        if (!HttpServiceWriteAll(client.m_Socket, head + (request.m_Method == "HEAD" ? "" : answer.m_Body)) || close)
            break;
        state = parser.Next();
    }
    // The client sees the end now, while the descriptor is closed later by ReapFinished() or
    // Stop(). Setting m_Done is the last use of `client`, since the accept thread may reap it from
    // then on.
    shutdown(client.m_Socket, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(m_Lock);
    client.m_Done = true;
}

} // namespace zt
