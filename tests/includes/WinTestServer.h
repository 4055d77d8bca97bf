// The test server of includes_test.cpp on Windows, where Debian's cpp-httplib is not
// built: HTTP/1.1 on 127.0.0.1 over Winsock, one request per connection, serving
// documents from a table (404 for the rest, 302 redirects, bodies with a length or
// chunked) and recording every request's path and Accept header. Also a listener that
// takes connections and never answers.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velmora::test {

// Winsock for the life of the object.
class TWinsock {
public:
    TWinsock() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    }
    ~TWinsock() { WSACleanup(); }
    TWinsock(const TWinsock&) = delete;
    TWinsock& operator=(const TWinsock&) = delete;
};

// A socket listening on 127.0.0.1 at a free port.
class TListener {
public:
    TListener() {
        FSocket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (FSocket == INVALID_SOCKET) throw std::runtime_error("socket failed");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof addr;
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FSocket, 16) != 0 ||
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        FPort = ntohs(addr.sin_port);
    }
    ~TListener() { Close(); }
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;

    SOCKET Socket() const { return FSocket; }
    int Port() const { return FPort; }
    // The next connection, or INVALID_SOCKET when none comes within WaitMs (so that a
    // serving loop can look at its stop flag). A client that stops reading (a body past
    // its limit) may keep the connection open: sends to it give up after a while
    // instead of waiting for ever.
    SOCKET Accept(long WaitMs) const {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(FSocket, &ready);
        timeval wait{WaitMs / 1000, (WaitMs % 1000) * 1000};
        if (::select(0, &ready, nullptr, nullptr, &wait) <= 0) return INVALID_SOCKET;
        const SOCKET client = ::accept(FSocket, nullptr, nullptr);
        if (client == INVALID_SOCKET) return client;
        const DWORD sendWaitMs = 5000;
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendWaitMs), sizeof sendWaitMs);
        return client;
    }
    void Close() {
        if (FSocket != INVALID_SOCKET) ::closesocket(FSocket);
        FSocket = INVALID_SOCKET;
    }

private:
    TWinsock FWinsock;
    SOCKET FSocket = INVALID_SOCKET;
    int FPort = 0;
};

class TestServer {
public:
    struct Route {
        std::string Body;
        std::string RedirectTo;  // a 302 to this path when set
        bool Chunked = false;    // sent without a length
    };

    TestServer() : FThread([this] { Run(); }) {}
    ~TestServer() {
        FStop = true;
        FThread.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(FListener.Port()) + path; }
    void Serve(const std::string& path, Route route) {
        std::lock_guard<std::mutex> lock(FMutex);
        FRoutes[path] = std::move(route);
    }
    void Serve(const std::string& path, const std::string& body) { Serve(path, Route{body, {}, false}); }
    int Hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(FMutex);
        return FHits[path];
    }
    int TotalHits() {
        std::lock_guard<std::mutex> lock(FMutex);
        int n = 0;
        for (auto& [p, c] : FHits) n += c;
        return n;
    }
    std::vector<std::string> AcceptHeaders() {
        std::lock_guard<std::mutex> lock(FMutex);
        return FAccept;
    }

private:
    // Accepts until stopped, looking at the flag every 50 ms.
    void Run() {
        while (!FStop) {
            const SOCKET client = FListener.Accept(50);
            if (client == INVALID_SOCKET) continue;
            Answer(client);
            ::shutdown(client, SD_SEND);
            ::closesocket(client);
        }
    }

    static void Send(SOCKET client, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const int put = ::send(client, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
            if (put <= 0) return;
            done += static_cast<std::size_t>(put);
        }
    }

    // The value of a request header, its name in any case; empty when absent.
    static std::string Header(const std::string& head, const std::string& name) {
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string key = "\r\n" + name + ":";
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::size_t at = lower.find(key);
        if (at == std::string::npos) return {};
        std::size_t start = at + key.size();
        while (start < head.size() && head[start] == ' ') ++start;
        return head.substr(start, head.find("\r\n", start) - start);
    }

    void Answer(SOCKET client) {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const int got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        // "GET /path?query HTTP/1.1"
        const std::size_t pathStart = head.find(' ') + 1;
        const std::size_t pathEnd = head.find_first_of(" ?", pathStart);
        const std::string path = head.substr(pathStart, pathEnd - pathStart);
        Route route;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            ++FHits[path];
            FAccept.push_back(Header(head, "Accept"));
            auto it = FRoutes.find(path);
            if (it != FRoutes.end()) {
                route = it->second;
                found = true;
            }
        }
        const std::string close = "Connection: close\r\n";
        if (!found) {
            Send(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n" + close + "\r\n");
        } else if (!route.RedirectTo.empty()) {
            Send(client, "HTTP/1.1 302 Found\r\nLocation: " + route.RedirectTo + "\r\nContent-Length: 0\r\n" + close +
                             "\r\n");
        } else if (route.Chunked) {
            std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n" + close + "\r\n";
            for (std::size_t at = 0; at < route.Body.size(); at += 1000) {
                const std::string piece = route.Body.substr(at, 1000);
                char size[16];
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                out += size + piece + "\r\n";
            }
            Send(client, out + "0\r\n\r\n");
        } else {
            Send(client, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                             std::to_string(route.Body.size()) + "\r\n" + close + "\r\n" + route.Body);
        }
    }

    TListener FListener;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    std::map<std::string, Route> FRoutes;
    std::map<std::string, int> FHits;
    std::vector<std::string> FAccept;
    std::thread FThread;  // last: it starts once everything it uses is there
};

}  // namespace velmora::test
