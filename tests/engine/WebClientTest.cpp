// Web requests against a local server started by the test (tests/engine/web_server.js).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/io/Files.h"
#include "engine/io/HttpTransfer.h"
#include "engine/io/WebClient.h"
#include "support/TestMedia.h"
#include "support/TestWorld.h"

// POSIX leaves the declaration of `environ` to the program. It is handed to posix_spawnp so that
// the child gets this process's environment.
extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Makes a test authority and a certificate for "localhost" signed by it.
bool makeCertificates(const fs::path& dir) {
    // Three openssl runs: a self-signed authority, a key with a signing request for the server,
    // and the server certificate signed by that authority. `-nodes` leaves the keys without a
    // passphrase, so nothing waits for input. The first step that fails ends the function with
    // false, and the server is then started without HTTPS.
    const std::string d = dir.string();
    if (testmedia::run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/ca.key",
                  "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Cardgame Test Authority"}) != 0)
        return false;
    if (testmedia::run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/server.key", "-out",
                  d + "/server.csr", "-subj", "/CN=localhost"}) != 0)
        return false;
    if (!writeFileAtomic(dir / "ext.cnf", "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"))
        return false;
    // `-CAcreateserial` creates the serial number file that signing with a new authority needs.
    return testmedia::run({"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey",
                     d + "/ca.key", "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile",
                     d + "/ext.cnf"}) == 0;
}

// One server for the whole suite: starting Node takes a while.
struct Server {
    // -1 here and in `toChild` means there is nothing to end or close, so a server whose start
    // failed early can still be deleted.
    pid_t pid = -1;
    // Write end of the child's standard input. It is kept open as long as the server is wanted;
    // closing it gives the child an end of file.
    int toChild = -1;
    // 0 means that the server did not report such a port.
    int httpPort = 0, httpsPort = 0;
    Folders dir = Folders::temporary("web");

    // Starts Node with both standard streams on pipes, then blocks until the child has printed its
    // ports. Once this returns true, the tests can send requests without a further wait.
    bool start() {
        // Failing to make certificates is not fatal here: the plain HTTP tests can still run, and
        // only the certificate test fails.
        const bool tls = makeCertificates(dir.persistentDataPath());
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child reads from the first pipe and writes to the second. It also has to close the
        // parent's ends: while it held the write end of its own standard input, it could never see
        // the end of file there.
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> args = {"node",
                                         std::string(CARDGAME_SOURCE_DIR) + "/tests/engine/web_server.js"};
        // The certificate and key are passed only as a pair. Without them one port line is
        // expected below instead of two.
        if (tls) {
            args.push_back((dir.persistentDataPath() / "server.pem").string());
            args.push_back((dir.persistentDataPath() / "server.key").string());
        }
        // `argv` points into the strings of `args`, so it is filled only after the last push_back;
        // a later one could move the strings and leave dangling pointers. The closing null ends
        // the list, as the exec family demands.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int rc = posix_spawnp(&pid, "node", &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The parent lets go of the child's ends. With its own copy of the write end open, the
        // fgets below would hang for good if the child died before printing its ports.
        close(in[0]);
        close(out[1]);
        // Stored before the result is looked at, so the destructor closes it after a failed spawn
        // too.
        toChild = in[1];
        if (rc != 0) {
            close(out[0]);
            return false;
        }
        FILE* f = fdopen(out[0], "r");
        char line[128];
        const int expected = tls ? 2 : 1;
        // The loop ends early at end of file, when the child exits without printing all its lines.
        // The two patterns do not mix: for "https 8443" the first sscanf matches "http", finds an
        // "s" where a number should be and returns 0, so only `httpsPort` becomes 8443. The lines
        // may therefore come in either order.
        for (int i = 0; i < expected && std::fgets(line, sizeof line, f); ++i) {
            int port = 0;
            if (std::sscanf(line, "http %d", &port) == 1) httpPort = port;
            if (std::sscanf(line, "https %d", &port) == 1) httpsPort = port;
        }
        // Closes the descriptor `out[0]` as well, since the stream made by fdopen owns it.
        std::fclose(f);
        return httpPort != 0;
    }
    ~Server() {
        // The order matters: the input is closed and the child told to end, then waitpid waits for
        // it and leaves no zombie. Only after that is the folder with its certificate and key
        // removed.
        if (toChild >= 0) close(toChild);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        dir.removeAll();
    }
    std::string url(const std::string& path) const {
        // The numeric address needs no name lookup and cannot turn into the IPv6 loopback, as
        // localhost may.
        return "http://127.0.0.1:" + std::to_string(httpPort) + path;
    }
    fs::path caFile() const { return dir.persistentDataPath() / "ca.pem"; }
};

// Shared by all tests of the suite and null when the start failed. SetUpTestSuite fills it once
// before the first test, and TearDownTestSuite ends the child after the last.
Server* server = nullptr;

class WebClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new Server();
        if (!server->start()) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // Fatal on purpose: gtest then skips the test body, so the tests may use `server` without
        // a check.
        if (!server) GTEST_FAIL() << "could not start tests/engine/web_server.js with node";
    }
    // Runs frames until the operation is done (web requests move on in frame step 2).
    void runUntilDone(const WebOp& op, double seconds = 10) {
        // The short sleep leaves the transfer time to move on, without the loop spinning at full
        // speed. The deadline is there so that a request which never ends fails the test instead
        // of hanging the run.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!op->done() && std::chrono::steady_clock::now() < end) {
            world.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(op->done()) << "no answer in " << seconds << " s";
    }
    // The client belongs to this test's world, so a limit or authority file set through settings()
    // does not reach the next test.
    WebClient& web() { return world.engine().web(); }
    TestWorld world;
};

}  // namespace

TEST_F(WebClientTest, StatusBodyAndHeaders) {
    struct Case {
        const char* path;
        long status;
        bool ok;
    };
    // The redirect case expects the status and body of the final answer, not those of the redirect
    // itself.
    for (const Case& c : {Case{"/status/200", 200, true}, Case{"/status/404", 404, false},
                          Case{"/status/500", 500, false}, Case{"/redirect", 200, true}}) {
        SCOPED_TRACE(c.path);
        auto op = web().get(server->url(c.path));
        runUntilDone(op);
        const WebResponse& r = op->response();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_TRUE(r.error.empty()) << r.error;  // an HTTP error status is an answer, not a failure
        EXPECT_EQ(r.body, "status " + std::to_string(c.status));
    }
}

TEST_F(WebClientTest, CallbackRunsInsideAFrame) {
    int calls = 0;
    // The first check below shows that get() returned before any callback. A frame number above 0
    // then shows that the call came once the world had begun to run frames.
    std::uint64_t frameOfCall = 0;
    auto op = web().get(server->url("/status/200"), [&](const WebResponse& r) {
        ++calls;
        frameOfCall = world.clock().frameCount();
        EXPECT_TRUE(r.ok());
    });
    EXPECT_EQ(calls, 0);  // never from inside get()
    runUntilDone(op);
    EXPECT_EQ(calls, 1);
    EXPECT_GT(frameOfCall, 0u);
}

TEST_F(WebClientTest, ConnectionErrorHasNoStatusAndAnErrorText) {
    // Port 1 on loopback: nobody listens there.
    auto op = web().get("http://127.0.0.1:1/status/200");
    runUntilDone(op);
    // Status 0 tells "no answer at all" apart from an answered error such as 404, which has a
    // status and an empty error text.
    EXPECT_EQ(op->response().status, 0);
    EXPECT_FALSE(op->response().error.empty());
    EXPECT_FALSE(op->response().ok());
}

TEST_F(WebClientTest, RefusesOtherProtocols) {
    // The operation must still reach done(), so a refused address ends like any other failed
    // request and its caller is not left waiting.
    auto op = web().get("file:///etc/passwd");
    runUntilDone(op);
    EXPECT_FALSE(op->response().ok());
    EXPECT_TRUE(op->response().body.empty());
}

TEST_F(WebClientTest, TimeoutEndsTheRequest) {
    // The limit is far below the 3 seconds allowed at the end, which leaves room for a slow
    // machine and still proves that the limit, not the server's answer, ended the wait.
    web().settings().timeoutSeconds = 0.5;
    const auto begin = std::chrono::steady_clock::now();
    auto op = web().get(server->url("/slow/5000"));
    runUntilDone(op);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_NE(op->response().error.find("timed out"), std::string::npos) << op->response().error;
    EXPECT_LT(took, 3.0);
}

TEST_F(WebClientTest, SizeCapFailsCleanly) {
    web().settings().maxBytes = 4000;
    struct Case {
        const char* path;
        bool ok;
    };
    // The cap is inclusive: 4000 bytes pass and 4001 fail. The /stream paths hold a second kind of
    // answer to the same limit.
    for (const Case& c : {Case{"/bytes/4000", true}, Case{"/bytes/4001", false}, Case{"/stream/20000", false},
                          Case{"/stream/3000", true}}) {
        SCOPED_TRACE(c.path);
        auto op = web().get(server->url(c.path));
        runUntilDone(op);
        EXPECT_EQ(op->response().ok(), c.ok) << op->response().error;
        if (!c.ok) {
            EXPECT_NE(op->response().error.find("larger than 4000"), std::string::npos)
                << op->response().error;
            // What had arrived before the cap was hit is not handed out as a partial body.
            EXPECT_TRUE(op->response().body.empty());
        }
    }
}

TEST_F(WebClientTest, RedirectsKeepOrDropThePostAsBrowsersDoAndEndAfterFive) {
    struct Case {
        const char* path;
        const char* body;  // the echo's answer; empty: the request fails
    };
    // The echo answers with method, space, content type, newline and body. "GET \n" thus means
    // that the type and the body were dropped along with the POST, while after 307 and 308 all
    // three arrive unchanged.
    for (const Case& c : {Case{"/moved/301", "GET \n"}, Case{"/moved/302", "GET \n"}, Case{"/moved/303", "GET \n"},
                          Case{"/moved/307", "POST text/plain\nhello"}, Case{"/moved/308", "POST text/plain\nhello"},
                          Case{"/loop", ""}}) {
        SCOPED_TRACE(c.path);
        auto op = web().post(server->url(c.path), "hello", "text/plain");
        runUntilDone(op);
        const WebResponse& r = op->response();
        // Tests the first character, which is the terminating zero for the empty string of the
        // /loop case.
        if (*c.body) {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.body, c.body);
        } else {
            EXPECT_FALSE(r.ok());
            EXPECT_NE(r.error.find("more than 5 redirects"), std::string::npos) << r.error;
        }
    }
}

// The blocking exchange's own limits: silence for streams, and the abort flag.
TEST_F(WebClientTest, AStreamEndsOnSilenceOrAbortButNotWhileItDrips) {
    struct Case {
        const char* path;
        double silence;
        bool abortAtOnce;
        http::Result::Failure failure;
        std::size_t bytes;
    };
    // The first case gets all its 10 bytes because no gap between them reaches 0.4 s. The second
    // hears nothing for 0.3 s and times out. The third has its flag set before the fetch begins
    // and must end without a single byte.
    for (const Case& c : {Case{"/drip/50", 0.4, false, http::Result::Failure::None, 10},
                          Case{"/slow/5000", 0.3, false, http::Result::Failure::TimedOut, 0},
                          Case{"/drip/50", 0, true, http::Result::Failure::Aborted, 0}}) {
        SCOPED_TRACE(c.path);
        http::Request request;
        request.url = server->url(c.path);
        // 0 switches the limit on the whole exchange off, so the timeout in the second case can
        // only come from the silence limit.
        request.timeoutSeconds = 0;
        request.silenceSeconds = c.silence;
        std::string body;
        http::Handlers handlers;
        // The view is copied at once, as it does not own its bytes. Returning true lets the
        // transfer go on.
        handlers.body = [&](std::string_view bytes) {
            body.append(bytes);
            return true;
        };
        http::AbortFlag abort{c.abortAtOnce};
        const auto begin = std::chrono::steady_clock::now();
        const http::Result r = http::fetch(request, handlers, &abort);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_EQ(r.failure, c.failure) << r.error;
        EXPECT_EQ(body.size(), c.bytes);
        EXPECT_LT(took, 3.0);
        if (c.failure == http::Result::Failure::TimedOut) {
            EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
        }
    }
}

TEST(HttpAddress, PartsAndWhereARedirectPoints) {
    // The defaults let the refused addresses be written with just two values, since their parts
    // are not compared.
    struct Case {
        const char* url;
        bool ok;
        bool tls = false;
        const char* host = "";
        const char* port = "";
        const char* target = "";
    };
    // Accepted forms: a missing port becomes 443 or 80 by scheme, the fragment is dropped, an
    // empty path becomes "/" even before a query, IPv6 brackets are taken off, and the scheme may
    // be in capitals while the host keeps its spelling. Refused forms: other schemes, no host, a
    // user name, port 0, a port above 65535, letters after the port number and an unclosed
    // bracket.
    for (const Case& c : {Case{"http://127.0.0.1:8080/a/b?x=1#top", true, false, "127.0.0.1", "8080", "/a/b?x=1"},
                          Case{"HTTPS://Example.org", true, true, "Example.org", "443", "/"},
                          Case{"http://h?q", true, false, "h", "80", "/?q"},
                          Case{"https://[::1]:9443/p", true, true, "::1", "9443", "/p"},
                          Case{"ftp://h/", false}, Case{"file:///etc/passwd", false}, Case{"http://", false},
                          Case{"http://user@h/", false}, Case{"http://h:0/", false}, Case{"http://h:99999/", false},
                          Case{"http://h:8x/", false}, Case{"http://[::1/", false}}) {
        SCOPED_TRACE(c.url);
        http::Url u;
        ASSERT_EQ(http::parseUrl(c.url, u), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(u.tls, c.tls);
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.target, c.target);
    }
    // The port is not the default and there is a query, to show which parts of the base survive a
    // redirect.
    http::Url base;
    ASSERT_TRUE(http::parseUrl("https://h:8443/pics/a/b.png?v=2", base));
    struct Move {
        const char* location;
        const char* url;
    };
    // A relative name replaces what follows the last slash, so "b.png?v=2" gives way to "c.png"
    // with the query gone. ".." is joined on as it stands and not folded. "/root" keeps host and
    // port, "//other/x" keeps only the scheme, and a full address replaces everything.
    for (const Move& m : {Move{"c.png", "https://h:8443/pics/a/c.png"}, Move{"../c.png", "https://h:8443/pics/a/../c.png"},
                          Move{"/root", "https://h:8443/root"}, Move{"//other/x", "https://other/x"},
                          Move{"http://plain/y", "http://plain/y"}}) {
        EXPECT_EQ(http::resolveLocation(base, m.location), m.url) << m.location;
    }
}

TEST_F(WebClientTest, DownloadIntoAFile) {
    // The test does not create the "videos" folder, so the download has to make missing parent
    // folders itself.
    const fs::path file = world.folders().persistentDataPath() / "videos" / "table.mp4";
    auto op = web().download(server->url("/bytes/3000"), file);
    runUntilDone(op);
    ASSERT_TRUE(op->response().ok()) << op->response().error;
    EXPECT_EQ(fs::file_size(file), 3000u);
    EXPECT_FALSE(fs::exists(file.string() + ".part"));

    // Failures leave no file behind, and an old file stays as it was.
    web().settings().maxBytes = 1000;
    // One error status and two answers above the 1000 byte cap, so both ways of failing have to
    // clean up.
    for (const char* path : {"/status/404", "/stream/5000", "/bytes/5000"}) {
        SCOPED_TRACE(path);
        const fs::path other = world.folders().persistentDataPath() / "other.bin";
        auto bad = web().download(server->url(path), other);
        runUntilDone(bad);
        EXPECT_FALSE(bad->response().ok());
        // Unlike get(), where a 404 leaves the error empty, a download must give a text for it:
        // the file that was asked for does not exist.
        EXPECT_FALSE(bad->response().error.empty());
        EXPECT_FALSE(fs::exists(other));
        EXPECT_FALSE(fs::exists(other.string() + ".part"));
    }
}

TEST_F(WebClientTest, MultipartPost) {
    // Each part is name, content, file name and content type. Empty file name and type make
    // "userId" a plain form field. The picture bytes start with 0x89, which is not valid UTF-8
    // text, so they must pass through untouched.
    auto op = web().postMultipart(
        server->url("/echo"),
        {{"userId", "42", "", ""}, {"file", std::string("\x89PNG\r\n", 6), "me.png", "image/png"}});
    runUntilDone(op);
    ASSERT_TRUE(op->response().ok()) << op->response().error;
    const std::string& body = op->response().body;
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    EXPECT_EQ(body.rfind("POST multipart/form-data; boundary=", 0), 0u) << body;
    // The blank line directly after the name shows that a plain field carries no Content-Type
    // header.
    EXPECT_NE(body.find("name=\"userId\"\r\n\r\n42\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"file\"; filename=\"me.png\"\r\nContent-Type: image/png\r\n\r\n\x89PNG"),
              std::string::npos);
}

TEST_F(WebClientTest, CancelledRequestNeverCallsBack) {
    int calls = 0;
    // One frame passes before the cancel. The 50 rounds of at least 10 ms afterwards outlast the
    // 300 in the path, so an answer arriving late would have had its chance to call back.
    auto op = web().get(server->url("/slow/300"), [&](const WebResponse&) { ++calls; });
    world.frame();
    web().cancel(op);
    // Cancelling takes the request off the count at once, without waiting for a frame.
    EXPECT_EQ(web().inFlight(), 0u);
    for (int i = 0; i < 50; ++i) {
        world.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(calls, 0);
}

// The transfer runs on the web client's thread while no frame runs; its end wakes the frame loop,
// and the answer is handed over (callback and all) by the next frame.
TEST_F(WebClientTest, RequestsMoveOnBetweenFramesAndWakeTheLoop) {
    Wakeup& wakeup = world.engine().wakeup();
    // Clears a wake-up left from setting up the world. It has to happen before the request is
    // sent, or it could swallow the very signal the test waits for.
    wakeup.take();
    int calls = 0;
    auto op = web().get(server->url("/status/200"), [&](const WebResponse&) { ++calls; });
    // The loop and every single wait share this deadline, so wake-ups for other reasons cannot
    // stretch the test beyond 10 seconds. After each one hasFinished() is asked again.
    const auto end = Wakeup::Clock::now() + std::chrono::seconds(10);
    bool woken = false;
    while (!web().hasFinished() && Wakeup::Clock::now() < end) woken = wakeup.waitUntil(end);
    ASSERT_TRUE(web().hasFinished()) << "no answer without frames";
    EXPECT_TRUE(woken);
    // Finished on the worker and done for the caller are two separate steps, and the second needs
    // a frame.
    EXPECT_FALSE(op->done());
    EXPECT_EQ(calls, 0);
    world.frame();
    EXPECT_TRUE(op->done());
    EXPECT_TRUE(op->response().ok()) << op->response().error;
    EXPECT_EQ(op->response().body, "status 200");
    EXPECT_EQ(calls, 1);
}

// A download that ended on the worker but was cancelled before a frame handed it over is taken
// back: no callback, no file, no part file.
TEST_F(WebClientTest, CancelAfterTheDownloadEndedLeavesNoFile) {
    const fs::path file = world.folders().persistentDataPath() / "late.bin";
    int calls = 0;
    auto op = web().download(server->url("/bytes/3000"), file, [&](const WebResponse&) { ++calls; });
    const auto end = Wakeup::Clock::now() + std::chrono::seconds(10);
    // No frame may run in this loop: it would hand the answer over, and the cancel below would
    // come too late to take anything back.
    while (!web().hasFinished() && Wakeup::Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(web().hasFinished());
    EXPECT_TRUE(fs::exists(file));  // put in place by the worker
    web().cancel(op);
    // Gives a callback that was wrongly still queued the chance to run.
    world.frame();
    EXPECT_EQ(calls, 0);
    // The test's own handle keeps the operation readable after the client has dropped it.
    EXPECT_EQ(op->response().error, "cancelled");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    EXPECT_EQ(web().inFlight(), 0u);
}

TEST_F(WebClientTest, AClientGoneMidDownloadLeavesNoPartFile) {
    // Cancelled or not, a download the client's end cuts short leaves neither the file nor its
    // part; the cancelled one is no longer the client's, only its worker's.
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "in flight");
        const fs::path file = world.folders().persistentDataPath() / (cancelled ? "c.mp4" : "f.mp4");
        {
            // A client of its own instead of the world's, so that its destructor runs at the inner
            // closing brace, with the download still open, and the files can be checked right
            // after.
            WebClient client;
            auto op = client.download(server->url("/slow/5000"), file);
            // The part file is there as soon as download() returns, before any frame. Without this
            // check the test could pass with nothing to clean up.
            ASSERT_TRUE(fs::exists(file.string() + ".part"));
            if (cancelled) client.cancel(op);
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(fs::exists(file.string() + ".part"));
    }
}

TEST_F(WebClientTest, CertificatesAndHostNamesAreVerified) {
    // Fails instead of skipping, so that a machine without a working openssl cannot pass for one
    // where certificates were checked.
    if (server->httpsPort == 0) GTEST_FAIL() << "no HTTPS server (openssl could not make certificates)";
    const std::string port = std::to_string(server->httpsPort);
    // Not trusted: the test authority is unknown.
    auto untrusted = web().get("https://localhost:" + port + "/status/200");
    runUntilDone(untrusted);
    EXPECT_FALSE(untrusted->response().ok());
    EXPECT_FALSE(untrusted->response().error.empty());
    // Trusted through the extra authority file.
    web().settings().extraCaFile = server->caFile().string();
    // The same address as before, so the added authority is the only thing that can turn the
    // refusal into an answer.
    auto trusted = web().get("https://localhost:" + port + "/status/200");
    runUntilDone(trusted);
    EXPECT_TRUE(trusted->response().ok()) << trusted->response().error;
    // Trusted authority, wrong host name: the certificate names localhost, not 127.0.0.1.
    auto wrongHost = web().get("https://127.0.0.1:" + port + "/status/200");
    // The authority file is still set here, which leaves the host name as the only reason to
    // refuse.
    runUntilDone(wrongHost);
    EXPECT_FALSE(wrongHost->response().ok());
    EXPECT_FALSE(wrongHost->response().error.empty());
}

// Uses plain TEST and its own world, so it needs neither Node nor the suite's server.
TEST(WebInterceptor, AnswersAtTheNextFrameWithoutTheNetwork) {
    TestWorld world;
    std::vector<std::string> asked;
    // Returning a response answers the request in place of the network; nullopt means there is
    // none for this address. Each request is noted before that choice, so `asked` also shows
    // requests the interceptor did not answer.
    world.engine().web().setInterceptor([&](const WebRequestInfo& info) -> std::optional<WebResponse> {
        asked.push_back(info.method + " " + info.url);
        if (info.url.find("/config") == std::string::npos) return std::nullopt;
        WebResponse r;
        r.status = 200;
        r.body = R"({"host":"127.0.0.1"})";
        return r;
    });
    std::string body;
    auto op = world.engine().web().get("http://127.0.0.1:7456/config",
                                       [&](const WebResponse& r) { body = r.body; });
    // Even an answer that is ready at once waits for the next frame, so callers see the same order
    // as with a real transfer.
    EXPECT_FALSE(op->done());
    world.frame();
    EXPECT_TRUE(op->done());
    EXPECT_EQ(body, R"({"host":"127.0.0.1"})");
    const fs::path file = world.folders().temporaryCachePath() / "c.json";
    // For a download the intercepted body has to end up in the file, just as received bytes would.
    auto dl = world.engine().web().download("http://127.0.0.1:7456/config", file);
    world.frame();
    ASSERT_TRUE(dl->response().ok());
    EXPECT_EQ(readFile(file).value_or(""), R"({"host":"127.0.0.1"})");
    // Exactly two entries: the interceptor is asked once per request, and a download counts as a
    // GET.
    EXPECT_EQ(asked, (std::vector<std::string>{"GET http://127.0.0.1:7456/config",
                                               "GET http://127.0.0.1:7456/config"}));
}
