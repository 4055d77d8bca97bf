// HTTP servers that misbehave, against the WinHTTP client (the robustness tests hold the
// same cases for libcurl): raw Winsock servers on 127.0.0.1, one behaviour per server.
// Each ends the load with the URL and libcurl's words for the cause.
#include "WinTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "reader/HttpClient.h"
#include "reader/XmlSchema.h"

namespace velmora::test {
namespace {

class TRawServer {
public:
    // Answer runs for each connection once the request head has been read.
    explicit TRawServer(std::function<void(SOCKET, const std::string&)> answer)
        : FAnswer(std::move(answer)), FThread([this] { Serve(); }) {}
    ~TRawServer() {
        FStop = true;
        FThread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FListener.Port()) + path;
    }

private:
    void Serve() {
        while (!FStop) {
            const SOCKET client = FListener.Accept(50);
            if (client == INVALID_SOCKET) continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int got = ::recv(client, buf, sizeof buf, 0);
                if (got <= 0) break;
                request.append(buf, static_cast<std::size_t>(got));
            }
            FAnswer(client, request);
            ::closesocket(client);
        }
    }

    std::function<void(SOCKET, const std::string&)> FAnswer;
    TListener FListener;
    std::atomic<bool> FStop{false};
    std::thread FThread;  // last: it starts once everything it uses is there
};

// Sends all of text; false once the peer is gone.
bool Send(SOCKET s, std::string_view text) {
    while (!text.empty()) {
        const int put = ::send(s, text.data(), static_cast<int>(text.size()), 0);
        if (put <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// 100 MiB of spaces, sent until the client stops reading.
void SendHundredMiB(SOCKET s) {
    const std::string block(1 << 20, ' ');
    for (int i = 0; i < 100 && Send(s, block); ++i) {
    }
}

struct THttpFault {
    const char* Label;
    std::function<void(SOCKET, const std::string&)> Answer;
    std::string Cause;  // after "Cannot fetch URL: "; the system's own words follow "(" where it ends so
    // A second cause the same fault may give, read like Cause (empty: none).
    std::string OrCause = {};
};

std::string LoadError(const std::string& url, TXmlSchema& schema) {
    try {
        schema.LoadNodes("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                         "<xs:import namespace=\"urn:x\" schemaLocation=\"" + url + "\"/>\r\n</xs:schema>\r\n",
                         "");
    } catch (const EHttpError& e) {
        return e.what();
    }
    return {};
}

TEST(WinHttpFaults, EachEndsTheLoadWithTheUrlAndTheCause) {
    const std::vector<THttpFault> cases = {
        {"connection reset",
         [](SOCKET s, const std::string&) {
             const linger hard{1, 0};  // closing now sends RST
             ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
         },
         // The reset may reach the client as a broken receive or as a reply that never
         // began (Wine's WinHTTP reports either, depending on when it lands).
         "Failure when receiving data from the peer (", "Weird server reply ("},
        {"truncated body",
         [](SOCKET s, const std::string&) {
             Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n<xs:schema");
         },
         "Transferred a partial file (transfer closed with 990 bytes remaining to read)"},
        {"redirect loop",
         [](SOCKET s, const std::string&) {
             Send(s, "HTTP/1.1 302 Found\r\nLocation: /s.xsd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
         },
         "Number of redirects hit maximum amount (Maximum (10) redirects followed)"},
        {"redirect to another protocol",
         [](SOCKET s, const std::string&) {
             Send(s, "HTTP/1.1 301 Moved Permanently\r\nLocation: ftp://127.0.0.1/s.xsd\r\nContent-Length: 0\r\n"
                     "Connection: close\r\n\r\n");
         },
         "Unsupported protocol"},
        {"100 MiB announced",
         [](SOCKET s, const std::string&) {
             if (Send(s, "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\nConnection: close\r\n\r\n"))
                 SendHundredMiB(s);
         },
         "the document is larger than 64 MiB"},
        {"100 MiB unannounced",
         [](SOCKET s, const std::string&) {
             if (Send(s, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) SendHundredMiB(s);
         },
         "the document is larger than 64 MiB"},
        {"status with an empty reason phrase",
         [](SOCKET s, const std::string&) { Send(s, "HTTP/1.1 503 \r\nContent-Length: 0\r\nConnection: close\r\n\r\n"); },
         "503 Service Unavailable"},
        {"no HTTP at all",
         [](SOCKET s, const std::string&) { Send(s, "SSH-2.0-OpenSSH_9.2\r\n\r\n"); },
         "Weird server reply ("},
    };
    for (const THttpFault& c : cases) {
        SCOPED_TRACE(c.Label);
        TRawServer server(c.Answer);
        const std::string url = server.Url("/s.xsd");
        TXmlSchema schema;
        const std::string error = LoadError(url, schema);
        auto gives = [&](const std::string& cause) {
            const std::string expected = "Cannot fetch " + url + ": " + cause;
            return cause.ends_with("(") ? error.rfind(expected, 0) == 0 : error == expected;
        };
        EXPECT_TRUE(gives(c.Cause) || (!c.OrCause.empty() && gives(c.OrCause)))
            << error << "\nexpected: " << c.Cause << (c.OrCause.empty() ? "" : " or " + c.OrCause);
        EXPECT_EQ(schema.NodeTree(), "TSchema\r\n-TImport\r\n");
    }
}

// A port where nobody listens (one just closed) refuses the connection.
TEST(WinHttpFaults, ARefusedConnectionNamesTheUrl) {
    std::string url;
    {
        TListener closed;
        url = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/s.xsd";
    }
    TXmlSchema schema;
    const std::string error = LoadError(url, schema);
    EXPECT_EQ(error.rfind("Cannot fetch " + url + ": Couldn't connect to server (", 0), 0u) << error;
}

}  // namespace
}  // namespace velmora::test
