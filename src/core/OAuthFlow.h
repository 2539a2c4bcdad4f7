#pragma once
// One provider sign-in on the desktop: OAuth 2.0 authorisation code with PKCE (RFC 7636) through
// the system browser, answered on a loopback redirect (RFC 8252).
//
// Decisions:
// - A one-shot listener on 127.0.0.1 with a port the system picks and a random path; it answers
//   one request on that path (any other path gets 404 and is not counted) and closes after that
//   answer or the time limit.
// - The state is checked before the code is used; a mismatch ends the flow, refused and logged.
// - One flow is open at a time across every provider; a second start is refused.
// - Codes and tokens never reach the log; the results live in memory only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/Json.h"

struct OAuthClient {
    std::string authorizeUrl;
    std::string tokenUrl;
    std::string clientId;
    std::string scope;
};

struct OAuthResult {
    enum class Status { Ok, Cancelled, Failed, TimedOut };
    Status status = Status::Failed;
    std::string error;  // why it did not end Ok (never a code or a token)
    std::string accessToken;
    std::string idToken;
};

class LoopbackListener;
namespace engine {
class WebOperation;
}

class OAuthFlow {
  public:
    static constexpr double kTimeLimit = 300;

    OAuthFlow();
    ~OAuthFlow();
    OAuthFlow(const OAuthFlow&) = delete;
    OAuthFlow& operator=(const OAuthFlow&) = delete;

    // Opens the listener and the browser; false (nothing started) while any flow is open.
    bool start(const OAuthClient& client, std::function<void(const OAuthResult&)> done,
               double timeLimitSeconds = kTimeLimit);
    // Main thread, every frame: takes the redirect, exchanges the code, ends at the time limit.
    void poll();
    bool isOpen() const { return open_; }
    // The redirect address of the open flow (tests drive the browser side themselves).
    const std::string& redirectUri() const { return redirectUri_; }

    static bool anyOpen();

  private:
    void finish(OAuthResult result);
    void exchange(const std::string& code);

    bool open_ = false;
    bool exchanging_ = false;
    OAuthClient client_;
    std::function<void(const OAuthResult&)> done_;
    std::unique_ptr<LoopbackListener> listener_;
    std::shared_ptr<engine::WebOperation> exchange_;  // dropped with the flow: its answer finds no one
    std::string verifier_, state_, redirectUri_;
    double deadline_ = 0;
};

// Pieces of the flow, open for tests.
namespace oauth {
std::string base64Url(const std::string& bytes);
std::string randomToken(int bytes);
// The S256 challenge of a verifier.
std::string challengeOf(const std::string& verifier);
std::string formEncode(const std::string& text);
// The value of one parameter of a query ("a=1&b=2"), decoded; empty when it is absent.
std::string queryValue(const std::string& query, const std::string& name);
bool hasQueryValue(const std::string& query, const std::string& name);
// The claims of an ID token for that audience, unexpired at `nowSeconds`; nothing, with why,
// otherwise. The signature is the server's to check: this only reads what the token says.
std::optional<Json> idTokenClaims(const std::string& token, const std::string& audience, double nowSeconds,
                                  std::string& why);
// The address's origin ("http://host:port") joined with a path; an absolute address unchanged.
std::string absoluteAddress(const std::string& address, const std::string& base);
}  // namespace oauth
