/*
 * Runs a browser sign-in from the opening of the authorisation page to the tokens. start() makes
 * the one-time secrets, opens the listener and sends the browser off; poll() must then be called
 * repeatedly, and picks up the redirect, checks it and hands the code to exchange(), whose web
 * answer carries the tokens. Endings after a successful start go through finish(), which clears
 * the flow before it reports; destroying the flow reports nothing. A static pointer to the open
 * flow keeps a second one from starting.
 */
#include "core/OAuthFlow.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/LoopbackListener.h"
#include "engine/Engine.h"
#include "net/Json.h"

namespace {

OAuthFlow*& openFlow() {
    static OAuthFlow* flow = nullptr;
    return flow;
}

double realNow() {
    return engine::engineClock().now(true);
}

// Turns '+' into a space and %XX into its byte: "a%20b+c" gives "a b c". A '%' without two hex
// digits after it is kept as it stands, so stoi gets only text it can read.
std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Each name=value pair of a query, decoded; nothing for a name that is absent.
std::optional<std::string> findQueryValue(const std::string& query, const std::string& name) {
    size_t at = 0;
    // For "a=1&b=2" (7 characters) the pairs start at 0 and 4, then at becomes 8 and the loop
    // ends. The first pair with the name wins; a name without '=' is present with an empty value.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        const size_t eq = pair.find('=');
        if (percentDecode(pair.substr(0, eq)) == name)
            return eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1));
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace

namespace oauth {

std::string base64Url(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // writes: 32 bytes need 45, the call returns 44, and dropping one '=' leaves 43.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

std::string randomToken(int bytes) {
    std::string raw(static_cast<size_t>(bytes), '\0');
    // Throws when the generator fails, so no token is ever made from the zero-filled buffer.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1)
        throw std::runtime_error("no random bytes for the sign-in");
    return base64Url(raw);
}

std::string challengeOf(const std::string& verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
    return base64Url(std::string(reinterpret_cast<char*>(digest), length));
}

std::string formEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps isalnum defined and the table index within 0 to 15 for bytes above
    // 127; '/' (47) becomes %2F.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string queryValue(const std::string& query, const std::string& name) {
    return findQueryValue(query, name).value_or("");
}

bool hasQueryValue(const std::string& query, const std::string& name) {
    return findQueryValue(query, name).has_value();
}

std::optional<Json> idTokenClaims(const std::string& token, const std::string& audience, double nowSeconds,
                                  std::string& why) {
    const size_t a = token.find('.');
    const size_t b = a == std::string::npos ? a : token.find('.', a + 1);
    if (b == std::string::npos) {
        why = "not a signed token";
        return std::nullopt;
    }
    std::string part = token.substr(a + 1, b - a - 1);
    // Token parts use the URL alphabet without padding, while EVP_DecodeBlock wants '+', '/' and a
    // length divisible by 4: 6 characters get two '='.
    for (char& c : part) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (part.size() % 4) part += '=';
    std::string raw(part.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(raw.data()),
                                  reinterpret_cast<const unsigned char*>(part.data()), static_cast<int>(part.size()));
    if (n < 0) {
        why = "claims do not decode";
        return std::nullopt;
    }
    raw.resize(static_cast<size_t>(n) - std::count(part.end() - 2, part.end(), '='));
    Json claims = Json::parse(raw, nullptr, false);
    if (!claims.is_object()) {
        why = "claims are not JSON";
        return std::nullopt;
    }
    // The audience must be a single string; a list is refused even when it holds the right one.
    if (!claims.contains("aud") || !claims["aud"].is_string() || claims["aud"] != audience) {
        why = "wrong audience";
        return std::nullopt;
    }
    // A token whose exp equals nowSeconds already counts as expired.
    if (!claims.contains("exp") || !claims["exp"].is_number() || claims["exp"].get<double>() <= nowSeconds) {
        why = "expired";
        return std::nullopt;
    }
    if (!claims.contains("sub") || !claims["sub"].is_string() || claims["sub"].get<std::string>().empty()) {
        why = "no subject";
        return std::nullopt;
    }
    return claims;
}

std::string absoluteAddress(const std::string& address, const std::string& base) {
    if (address.empty() || address.find("://") != std::string::npos) return address;
    const size_t scheme = base.find("://");
    const size_t slash = scheme == std::string::npos ? std::string::npos : base.find('/', scheme + 3);
    const std::string origin = slash == std::string::npos ? base : base.substr(0, slash);
    return origin + (address.front() == '/' ? "" : "/") + address;
}

}  // namespace oauth

OAuthFlow::OAuthFlow() = default;

OAuthFlow::~OAuthFlow() {
    // The answer's callback captures this, so a running exchange is cancelled before the flow
    // goes.
    if (exchange_ && engine::Engine::current()) engine::web().cancel(exchange_);
    if (openFlow() == this) openFlow() = nullptr;
}

bool OAuthFlow::anyOpen() {
    return openFlow() != nullptr;
}

bool OAuthFlow::start(const OAuthClient& client, std::function<void(const OAuthResult&)> done, double timeLimit) {
    if (anyOpen()) {
        engine::log().warn("[SignIn] a sign-in is already open: the new one is refused");
        return false;
    }
    client_ = client;
    done_ = std::move(done);
    // 32 bytes give 43 characters, the shortest verifier RFC 7636 allows.
    verifier_ = oauth::randomToken(32);
    state_ = oauth::randomToken(16);
    const std::string path = "/signin/" + oauth::randomToken(12);
    try {
        // The flow is not marked open until the listener exists, so a failure here does not block
        // a later start.
        listener_ = std::make_unique<LoopbackListener>(path);
    } catch (const std::exception& e) {
        engine::log().warn(std::string("[SignIn] ") + e.what());
        return false;
    }
    redirectUri_ = "http://127.0.0.1:" + std::to_string(listener_->port()) + path;
    open_ = true;
    exchanging_ = false;
    openFlow() = this;
    deadline_ = realNow() + timeLimit;
    // The state and the challenge are base64url text and need no encoding. The browser sees only
    // the verifier's hash.
    const std::string url = client_.authorizeUrl + "?response_type=code&client_id=" + oauth::formEncode(client_.clientId) +
                            "&redirect_uri=" + oauth::formEncode(redirectUri_) + "&scope=" +
                            oauth::formEncode(client_.scope) + "&state=" + state_ +
                            "&code_challenge=" + oauth::challengeOf(verifier_) + "&code_challenge_method=S256";
    engine::phone().openUrl(url);
    return true;
}

void OAuthFlow::poll() {
    if (!open_ || exchanging_) return;
    if (std::optional<std::string> query = listener_->takeQuery()) {
        listener_->close();
        // A redirect without a query reads as an empty state and is refused here too, since state_
        // has 22 characters while the flow is open.
        if (oauth::queryValue(*query, "state") != state_) {
            engine::log().warn("[SignIn] the redirect's state does not match: answer refused");
            finish({OAuthResult::Status::Failed, "state mismatch", "", ""});
            return;
        }
        // hasQueryValue() also catches an error that is present but empty, which queryValue()
        // alone could not tell from an absent one.
        if (oauth::hasQueryValue(*query, "error")) {
            const std::string error = oauth::queryValue(*query, "error");
            finish({error == "access_denied" ? OAuthResult::Status::Cancelled : OAuthResult::Status::Failed,
                    error.substr(0, 64), "", ""});
            return;
        }
        const std::string code = oauth::queryValue(*query, "code");
        if (code.empty()) {
            finish({OAuthResult::Status::Failed, "no code in the redirect", "", ""});
            return;
        }
        exchange(code);
        return;
    }
    // Reached only when no redirect is waiting, so an answer found on the last frame still counts.
    // The limit covers the wait for the browser; during the exchange poll() returns early.
    if (realNow() >= deadline_) {
        engine::log().info("[SignIn] no answer from the browser in time: the listener is closed");
        finish({OAuthResult::Status::TimedOut, "no answer", "", ""});
    }
}

void OAuthFlow::exchange(const std::string& code) {
    exchanging_ = true;
    // The provider compares redirect_uri with the one in the authorisation request, and hashes the
    // verifier to match it with the challenge sent there.
    const std::string body = "grant_type=authorization_code&code=" + oauth::formEncode(code) +
                             "&redirect_uri=" + oauth::formEncode(redirectUri_) +
                             "&client_id=" + oauth::formEncode(client_.clientId) + "&code_verifier=" + verifier_;
    exchange_ = engine::web().post(client_.tokenUrl, body, "application/x-www-form-urlencoded", [this](const engine::WebResponse& r) {
        if (!open_) return;
        Json answer = Json::parse(r.body, nullptr, false);
        if (!r.ok() || !answer.is_object() || !answer.contains("access_token") || !answer["access_token"].is_string()) {
            engine::log().warn("[SignIn] the token exchange was refused (HTTP " + std::to_string(r.status) + ")");
            finish({OAuthResult::Status::Failed, "token exchange refused", "", ""});
            return;
        }
        OAuthResult result{OAuthResult::Status::Ok, "", answer["access_token"].get<std::string>(), ""};
        // The ID token is optional: without it the result is still Ok, with idToken empty.
        if (answer.contains("id_token") && answer["id_token"].is_string()) result.idToken = answer["id_token"];
        finish(std::move(result));
    });
}

void OAuthFlow::finish(OAuthResult result) {
    if (listener_) listener_->close();
    exchange_.reset();
    open_ = false;
    exchanging_ = false;
    verifier_.clear();
    state_.clear();
    if (openFlow() == this) openFlow() = nullptr;
    // Moved out and called last, when anyOpen() is already false and done_ is free, so the
    // callback may start the next flow at once.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(result);
}
