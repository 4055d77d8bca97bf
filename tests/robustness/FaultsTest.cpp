// Faults of the outside world, each ending in a clear message with nothing lost:
// schema files that cannot be read, unit files that cannot be written, a full disk,
// a settings store locked by another process, and HTTP servers that misbehave.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/RunControl.h"
#include "reader/HttpClient.h"
#include "reader/XmlSchema.h"
#include "settings/BriskRegistry.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

// Runs the converter, the settings store and the schema loader against staged faults, then
// compares the exact error text and what is left behind. File faults go through a forked
// velmora-cli in a fresh folder; the store's faults use a folder named by VELMORA_REGISTRY_DIR;
// HTTP faults pair a loader with a raw socket server on its own thread. Environment variables are
// shared by the whole process, so the settings tests set theirs first and unset it last. The
// no_proxy constant exists only for its initializer, which runs before the tests and keeps
// loopback requests away from a configured proxy.
const int kNoProxy = ::setenv("no_proxy", "127.0.0.1", 1);

class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "velmora-faults-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so t holds the real name afterwards.
        // It creates the folder with mode 0700, which is why the mode is widened below.
        if (::mkdtemp(t.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        FPath = t;
        fs::permissions(FPath, fs::perms(0755));  // an unprivileged child must reach in
    }
    ~TempDir() {
        // The error_code overload keeps a failed cleanup from throwing out of the destructor,
        // which would terminate the test program.
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

// Binary mode keeps CR LF as it is, so contents compare byte for byte. A file that cannot be
// opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
// Replaces the whole file. The temporary stream is destroyed at the end of the statement, so the
// bytes are written out before the function returns.
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Directory iteration has no defined order; sorting lets two listings of the same folder compare
// equal.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------
// The command line program against files it cannot read or write.

struct TCliRun {
    // The exit code, or 128 plus the signal number for a killed child; -1 remains when the pipe
    // could not be made.
    int Status = -1;
    std::string Errors;
};

// velmora-cli with args, standard output discarded. Unprivileged: as root the child
// runs as nobody, so that permissions bind it. FileSizeLimit: RLIMIT_FSIZE in bytes
// (SIGXFSZ ignored, so an oversized write fails with EFBIG as on a full disk).
TCliRun RunCli(const std::vector<std::string>& args, bool unprivileged, std::optional<rlim_t> fileSizeLimit) {
    int err[2];
    if (::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], 2);
        ::close(err[0]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        // The group has to change first: once the user is no longer root, setgid would be refused.
        // A test run that is not root skips this, as permissions bind it already.
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(120);
        if (fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Both the limit and an ignored signal survive execv, so they hold in the program that
            // is started. The limit concerns regular files only, so the error message still gets
            // through the pipe.
            const rlimit lim{*fileSizeLimit, *fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(121);
        }
        // execv wants non-const pointers and a closing null. The pointers refer to the strings in
        // args, which stay unchanged until the program is replaced.
        std::vector<char*> argv{const_cast<char*>(VELMORA_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VELMORA_CLI, argv.data());
        ::_exit(122);
    }
    ::close(err[1]);
    TCliRun run;
    char buf[4096];
    // read returns 0 only when no write end is open any more, which is why the parent closed its
    // own copy first.
    for (ssize_t got; (got = ::read(err[0], buf, sizeof buf)) > 0;) run.Errors.append(buf, static_cast<std::size_t>(got));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit with 1 gives 1; a child killed by signal 11 gives 139.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

const std::string kSchemaFile = std::string(VELMORA_TEST_DATA) + "/golden/note.xsd";

// One row of the table: how to stage the fault, how to run the program, and the message it must
// print.
struct TFileFault {
    const char* Label;
    // Prepares dir; returns the arguments of the run.
    std::function<std::vector<std::string>(const fs::path& dir)> Prepare;
    // Root passes over permission bits, so the rows that rely on a refused permission set this.
    bool Unprivileged;
    // No value means that the child runs without a file size limit of its own.
    std::optional<rlim_t> FileSizeLimit;
    std::string Message;  // after "velmora-cli: "; DIR stands for the folder
};

TEST(FileFaults, EachEndsWithAClearMessageAndTheOldUnitSurvives) {
    const std::vector<TFileFault> cases = {
        {"unreadable schema",
         [](const fs::path& dir) {
             fs::copy_file(kSchemaFile, dir / "s.xsd");
             fs::permissions(dir / "s.xsd", fs::perms::none);
             return std::vector<std::string>{"-o", (dir / "U.pas").string(), (dir / "s.xsd").string()};
         },
         true, std::nullopt, "Cannot open file DIR/s.xsd: Permission denied"},
        {"folder as schema",
         [](const fs::path& dir) {
             fs::create_directory(dir / "s.xsd");
             return std::vector<std::string>{"-o", (dir / "U.pas").string(), (dir / "s.xsd").string()};
         },
         false, std::nullopt, "Cannot open file DIR/s.xsd: it is a folder"},
        {"pipe as schema (no writer: opening it must not wait)",
         [](const fs::path& dir) {
             ::mkfifo((dir / "s.xsd").c_str(), 0644);
             return std::vector<std::string>{"-o", (dir / "U.pas").string(), (dir / "s.xsd").string()};
         },
         false, std::nullopt, "Cannot open file DIR/s.xsd: not a regular file"},
        {"unit in a folder that cannot be written",
         [](const fs::path& dir) {
             fs::copy_file(kSchemaFile, dir / "s.xsd");
             // Read and search stay allowed, so the schema can still be opened and only creating a
             // file in the folder fails.
             fs::permissions(dir, fs::perms(0555));
             return std::vector<std::string>{"-o", (dir / "U.pas").string(), (dir / "s.xsd").string()};
         },
         true, std::nullopt, "Cannot create file DIR/U.pas: Permission denied"},
        {"full disk",
         [](const fs::path& dir) {
             fs::copy_file(kSchemaFile, dir / "s.xsd");
             return std::vector<std::string>{"-o", (dir / "U.pas").string(), (dir / "s.xsd").string()};
         },
         false, rlim_t(512), "Cannot create file DIR/U.pas: File too large"},
    };
    // Not empty and ending in CR LF, so a truncated, rewritten or newline-converted file would
    // differ.
    const std::string oldUnit = "the old unit\r\n";
    for (const TFileFault& c : cases) {
        SCOPED_TRACE(c.Label);
        TempDir dir;
        // Written before Prepare runs, because Prepare may take away the right to write in the
        // folder.
        WriteAll(dir.Path() / "U.pas", oldUnit);
        const std::vector<std::string> args = c.Prepare(dir.Path());
        // Listed after Prepare, so that the schema it puts there belongs to the expected names.
        const std::vector<std::string> before = Names(dir.Path());
        const TCliRun run = RunCli(args, c.Unprivileged, c.FileSizeLimit);
        // Gives the owner write permission again, without which ~TempDir could not empty the
        // folder when the tests run unprivileged.
        fs::permissions(dir.Path(), fs::perms(0755));

        std::string message = c.Message;
        // Replaces the first DIR only. Each message in the table must contain one, as replace
        // throws when find returns npos.
        message.replace(message.find("DIR"), 3, dir.Path().string());
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Errors, "velmora-cli: " + message + "\n");
        EXPECT_EQ(ReadAll(dir.Path() / "U.pas"), oldUnit);
        EXPECT_EQ(Names(dir.Path()), before);  // no temporary file left behind
    }
}

// ---------------------------------------------------------------------------
// A settings store locked by another process for longer than the busy timeout.

TEST(SettingsFaults, AStoreLockedByAnotherProcessFailsWithTheStoresMessage) {
    TempDir dir;
    ::setenv("VELMORA_REGISTRY_DIR", dir.Path().c_str(), 1);
    const TBriskRegistry registry;
    // Creates the store and leaves a value whose survival is checked at the end.
    registry.WriteString(true, "Settings", "Width", "old");
    const fs::path store = dir.Path() / "registry.sqlite3";
    ASSERT_TRUE(fs::exists(store));

    // The first pipe tells the parent that the lock is held; closing the second tells the child to
    // let go. Without the first, the parent's write could get in before the lock.
    int locked[2], release[2];
    ASSERT_EQ(::pipe(locked), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(locked[0]);
        ::close(release[1]);
        // The child opens a connection of its own, since an SQLite connection must not be used
        // across a fork. BEGIN EXCLUSIVE takes the lock at once, where a plain BEGIN would put it
        // off until a later statement.
        sqlite3* db = nullptr;
        if (sqlite3_open(store.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            ::_exit(1);
        // Sent only once the lock is held. If the child exits earlier, the parent reads 0 bytes
        // instead and its assertion fails rather than hangs.
        if (::write(locked[1], "x", 1) != 1) ::_exit(1);
        char c;
        // Blocks until the parent closes its write end. The child closed its own copy above; with
        // that one open, the end of the pipe would never come.
        while (::read(release[0], &c, 1) > 0) {
        }
        ::_exit(0);  // the lock goes with the process
    }
    ::close(locked[1]);
    ::close(release[0]);
    char c = 0;
    ASSERT_EQ(::read(locked[0], &c, 1), 1);  // the other process holds the lock

    std::string cause;
    try {
        registry.WriteString(true, "Settings", "Width", "new");
        ADD_FAILURE() << "the write did not fail";
    } catch (const ERegistryException& e) {
        // The message names the value that was being written; SQLite's own text travels separately
        // in Cause.
        EXPECT_STREQ(e.what(), "Failed to set data for 'Width'");
        cause = e.Cause();
    }
    ::close(release[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(locked[0]);
    EXPECT_NE(cause.find("database is locked"), std::string::npos) << cause;
    // Read after the child has been reaped, so the lock is gone and the result shows what the
    // failed write left.
    EXPECT_EQ(registry.ReadString(true, "Settings", "Width", "default"), "old");
    ::unsetenv("VELMORA_REGISTRY_DIR");
}

// ---------------------------------------------------------------------------
// HTTP servers that misbehave: raw sockets on 127.0.0.1, one behaviour per server.

class TRawServer {
public:
    // Answer runs for each connection once the request head has been read.
    explicit TRawServer(std::function<void(int fd, const std::string& request)> answer)
        : FAnswer(std::move(answer)) {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in addr is still 0, so bind picks a free one and getsockname reads it back for
        // Url.
        socklen_t len = sizeof addr;
        if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(FListen, 8) != 0 || ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        FPort = ntohs(addr.sin_port);
        // Started last: Serve uses the listening socket, which must be ready by then.
        FThread = std::thread([this] { Serve(); });
    }
    // An idle Serve notices FStop within its 50 ms poll; a running answer is waited for, so
    // answers have to end by themselves or once the client is gone. The socket is closed after the
    // join because Serve polls it until then.
    ~TRawServer() {
        FStop = true;
        FThread.join();
        ::close(FListen);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }

private:
    // Handles one connection at a time. The poll timeout is what lets the loop look at FStop while
    // nobody connects.
    void Serve() {
        while (!FStop) {
            pollfd p{FListen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string request;
            char buf[1024];
            // The head ends with an empty line and may arrive in several pieces. If the client
            // closes early, the answer still runs, with whatever was received.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
                if (got <= 0) break;
                request.append(buf, static_cast<std::size_t>(got));
            }
            FAnswer(fd, request);
            ::close(fd);
        }
    }

    std::function<void(int, const std::string&)> FAnswer;
    int FListen = -1;
    int FPort = 0;
    // Written by the destroying thread and read by the serving one, hence atomic.
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Sends all of text; false once the peer is gone.
bool Send(int fd, std::string_view text) {
    while (!text.empty()) {
        // send may take fewer bytes than offered, so the rest goes round again. MSG_NOSIGNAL turns
        // a closed connection into an error return; otherwise SIGPIPE would end the test program.
        const ssize_t put = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (put <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// 100 MiB of spaces, sent until the client stops reading.
void SendHundredMiB(int fd) {
    // One block is 1 MiB, so 100 of them make the 104857600 bytes that the announcing case puts in
    // its Content-Length.
    const std::string block(1 << 20, ' ');
    for (int i = 0; i < 100 && Send(fd, block); ++i) {
    }
}

struct THttpFault {
    const char* Label;
    std::function<void(int fd, const std::string& request)> Answer;
    std::string Cause;  // after "Cannot fetch URL: "
};

TEST(HttpFaults, EachEndsTheLoadWithTheUrlAndTheCause) {
    const std::vector<THttpFault> cases = {
        {"connection reset",
         [](int fd, const std::string&) {
             // The answer only arms the reset; the close in Serve, right after it returns,
             // triggers it.
             const linger hard{1, 0};  // closing now sends RST
             ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
         },
         "Failure when receiving data from the peer (Recv failure: Connection reset by peer)"},
        {"truncated body",
         [](int fd, const std::string&) {
             // The body sent is 10 bytes long, so 1000 - 10 = 990 are missing, the number in the
             // expected cause.
             Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n<xs:schema");
         },
         "Transferred a partial file (transfer closed with 990 bytes remaining to read)"},
        {"redirect loop",
         [](int fd, const std::string&) {
             // Each answer ends its connection, so that every redirect is a fresh request.
             Send(fd, "HTTP/1.1 302 Found\r\nLocation: /s.xsd\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
         },
         "Number of redirects hit maximum amount (Maximum (10) redirects followed)"},
        {"redirect to a file on the machine",
         [](int fd, const std::string&) {
             Send(fd, "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n"
                      "Connection: close\r\n\r\n");
         },
         "Unsupported protocol (Protocol \"file\" not supported or disabled in libcurl)"},
        {"100 MiB announced",
         [](int fd, const std::string&) {
             // The length is known from the header here, before any of the body arrives.
             if (Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\nConnection: close\r\n\r\n"))
                 SendHundredMiB(fd);
         },
         "the document is larger than 64 MiB"},
        {"100 MiB unannounced",
         [](int fd, const std::string&) {
             // Without a Content-Length the body lasts until the connection closes, so its size
             // shows only while it is being read.
             if (Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) SendHundredMiB(fd);
         },
         "the document is larger than 64 MiB"},
    };
    for (const THttpFault& c : cases) {
        SCOPED_TRACE(c.Label);
        TRawServer server(c.Answer);
        const std::string url = server.Url("/s.xsd");
        TXmlSchema schema;
        // Stays empty if the load does not throw EHttpError, which then fails the comparison
        // below.
        std::string error;
        try {
            schema.LoadNodes("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                             "<xs:import namespace=\"urn:x\" schemaLocation=\"" + url + "\"/>\r\n</xs:schema>\r\n",
                             "");
        } catch (const EHttpError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "Cannot fetch " + url + ": " + c.Cause);
        // The nodes made before the fetch failed are still in the tree.
        EXPECT_EQ(schema.NodeTree(), "TSchema\r\n-TImport\r\n");
    }
}

// A server that sends a byte now and then, fast enough for the low-speed limit: the
// load's time for all its fetches (shortened here) ends it, naming the URL being read.
TEST(HttpFaults, TheLoadsTimeForFetchesEndsASlowDrip) {
    TRawServer server([](int fd, const std::string&) {
        if (!Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n")) return;
        // At most 100 of the 1000 announced bytes over about 10 seconds, so the body can never
        // complete and the 1.5 second limit is reached long before the drip stops.
        for (int i = 0; i < 100 && Send(fd, " "); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    const std::string url = server.Url("/s.xsd");
    TXmlSchema schema;
    THttpLimits limits;
    limits.LoadTotalMs = 1500;
    // Far above LoadTotalMs, so that the single fetch's limit cannot be the one that ends the
    // load.
    limits.TotalTimeoutMs = 60000;
    schema.HttpClient().SetLimits(limits);
    std::string error;
    try {
        schema.LoadNodes("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                         "<xs:import namespace=\"urn:x\" schemaLocation=\"" + url + "\"/>\r\n</xs:schema>\r\n",
                         "");
    } catch (const EHttpError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Cannot fetch " + url + ": the fetches of this load took more than 1500 ms in all (the load's time limit)");
}

// The window's Cancel during a fetch that would run for a minute: the fetch ends with
// ECancelled, not with the fetch's own limits.
TEST(HttpFaults, ACancelRequestEndsAFetch) {
    TRawServer server([](int fd, const std::string&) {
        if (!Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n")) return;
        // 600 bytes at 100 ms each take about 60 seconds, unless the client goes away first.
        for (int i = 0; i < 600 && Send(fd, " "); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    TXmlSchema schema;
    THttpLimits limits;
    limits.TotalTimeoutMs = 60000;
    limits.LoadTotalMs = 60000;
    schema.HttpClient().SetLimits(limits);
    TRunControl control;
    schema.SetRunControl(&control);
    // LoadNodes blocks this thread, so the cancel must come from another. The 300 ms give the
    // fetch time to get under way.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        control.Cancel();
    });
    // Keeps the three endings apart: no exception, a cancel, or another error with its text.
    std::string outcome = "completed";
    try {
        schema.LoadNodes("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                         "<xs:import namespace=\"urn:x\" schemaLocation=\"" + server.Url("/s.xsd") +
                             "\"/>\r\n</xs:schema>\r\n",
                         "");
    } catch (const ECancelled&) {
        outcome = "cancelled";
    } catch (const std::exception& e) {
        outcome = e.what();
    }
    // Both handlers above lead here; destroying a thread that is still joinable would terminate
    // the program.
    canceller.join();
    EXPECT_EQ(outcome, "cancelled");
}

// A location with a name and password: messages name it without them.
TEST(HttpFaults, MessagesShowNoPassword) {
    TRawServer server([](int fd, const std::string&) {
        Send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    const std::string url = server.Url("/s.xsd");
    const std::string withPassword = "http://ann:s3cret@" + url.substr(7);
    TXmlSchema schema;
    std::string error;
    try {
        schema.LoadNodes("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                         "<xs:import namespace=\"urn:x\" schemaLocation=\"" + withPassword + "\"/>\r\n</xs:schema>\r\n",
                         "");
    } catch (const EHttpError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Cannot fetch " + url + ": 404 Not Found");
}

// A settings store cut short inside its last page is reported as damaged, not read as
// a store of defaults, and stays as it was.
TEST(SettingsFaults, ADamagedStoreIsReportedAndLeftAsItIs) {
    TempDir dir;
    ::setenv("VELMORA_REGISTRY_DIR", dir.Path().c_str(), 1);
    const fs::path store = dir.Path() / "registry.sqlite3";
    {
        const TBriskRegistry registry;
        // The values alone come to 200 * 100 = 20000 bytes, so the store spans several pages.
        for (int i = 0; i < 200; ++i)
            registry.WriteString(true, "Settings", "Name" + std::to_string(i), std::string(100, 'v'));
    }
    // The WAL is checkpointed into the file when the last connection closes.
    for (const char* extra : {"-wal", "-shm"}) fs::remove(store.string() + extra);
    const std::string whole = ReadAll(store);
    ASSERT_GT(whole.size(), 8192u);
    // The file's size is a multiple of the page size, so a cut of 700 bytes ends inside a page:
    // with pages of 4096 bytes, 20480 would become 19780.
    const std::string cut = whole.substr(0, whole.size() - 700);
    WriteAll(store, cut);

    const TBriskRegistry registry;
    std::string cause;
    try {
        registry.ReadString(true, "Settings", "Name5", "default");
        ADD_FAILURE() << "the damaged store was read";
    } catch (const ERegistryException& e) {
        cause = e.Cause();
    }
    EXPECT_NE(cause.find(store.string() + ": the settings store is damaged"), std::string::npos) << cause;
    // Byte for byte the cut file: the failed read neither repaired nor replaced it.
    EXPECT_EQ(ReadAll(store), cut);
    ::unsetenv("VELMORA_REGISTRY_DIR");
}

}  // namespace
