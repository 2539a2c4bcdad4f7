// The provider sign-ins on the whole client: the browser's redirect reaches the loopback listener
// for real, the identity service's answers come from the test (token, profile), and the login
// request follows, or the failure the player sees.
#include <gtest/gtest.h>

#include "core/AppleSigninManager.h"
#include "core/FacebookManager.h"
#include "core/GoogleSignIn.h"
#include "core/OAuthFlow.h"
#include "core/PreLoader.h"
#include "support/ClientWorld.h"
#include "support/TestBrowser.h"

namespace {

// The prefix the interceptor looks for. Requests that start with it are answered from the test's
// table, so nothing has to listen at this address.
constexpr const char* kIssuer = "http://127.0.0.1:9/oauth";

// A scripted reply of the identity service. The status comes first, so `{200, body}` and `{500,
// ""}` can be written in place.
struct Answer {
    long status = 200;
    std::string body;
};

// A client whose build names all three providers and whose identity requests are answered from
// `answers`. The table is searched when a request arrives, so a test fills it after construction
// but before the sign-in.
class ProviderWorld : public ClientWorld {
  public:
    explicit ProviderWorld(std::map<std::string, engine::Preferences::Value> prefs = {})
        : ClientWorld(setupWith(std::move(prefs))) {
        engine().web().setInterceptor([this](const engine::WebRequestInfo& r) -> std::optional<engine::WebResponse> {
            if (r.url.rfind(kIssuer, 0) != 0) return std::nullopt;
            // Cuts out the path between the issuer and the query: for "/oauth/fb/me?x=1" on this
            // host the '?' is at 30 and the issuer is 24 long, leaving the 6 characters "/fb/me".
            // Without a '?', the count wraps to a huge number and `substr` stops at the end of the
            // text.
            const std::string path = r.url.substr(std::string(kIssuer).size(), r.url.find('?') - std::string(kIssuer).size());
            // Recorded before the lookup, so a request for a path without an answer, which gets a
            // 404, still shows up in the list.
            requested.push_back(r.method + " " + path);
            auto it = answers.find(path);
            if (it == answers.end()) return engine::WebResponse{404, "", "{}", {}, {}};
            return engine::WebResponse{it->second.status, "", it->second.body, {}, {}};
        });
    }
    // Static because it runs to build the base class's argument, before this object's own members
    // exist.
    static Setup setupWith(std::map<std::string, engine::Preferences::Value> prefs) {
        Setup s;
        s.preferences = std::move(prefs);
        s.build._identityIssuers = {kIssuer, kIssuer};
        s.build.facebookAppId = "fb-app";
        s.build.googleWebClientId = "google-web";
        s.build.appleServiceId = "apple-service";
        return s;
    }

    // Presses a login button; the browser then comes back with `query` (the state added unless
    // the query names its own). The loopback's HTTP status.
    long signInWith(const char* button, const std::string& query) {
        // Remembered so that a click that opens no page is noticed; the helper then returns -1
        // instead of reading an older address.
        const size_t opened = phone().openedUrls.size();
        EXPECT_TRUE(click(std::string("LoginUI/") + button));
        if (phone().openedUrls.size() == opened) return -1;
        const std::string url = phone().openedUrls.back();
        const std::string q = url.substr(url.find('?') + 1);
        // The state and the return address are taken from the page the client opened, as a real
        // provider would do, so the redirect belongs to this very flow.
        const std::string state = oauth::queryValue(q, "state");
        const std::string back = oauth::queryValue(q, "redirect_uri") + "?" + query +
                                 (query.find("state=") == std::string::npos ? "&state=" + state : "");
        const long status = TestBrowser::get(back).status;
        // The GET has returned by now, but the client still has to take up the redirect, fetch the
        // token and perhaps a profile, and send the login. These frames give it the turns to do
        // so.
        for (int i = 0; i < 10; ++i) frame();
        return status;
    }

    std::map<std::string, Answer> answers;
    std::vector<std::string> requested;
};

// Builds the three dot-separated parts of an identity token: header, claims and signature. The
// header and the signature are fixed, so the tests differ in their claims alone.
std::string idToken(const Json& claims) {
    return oauth::base64Url(R"({"alg":"RS256","typ":"JWT"})") + "." + oauth::base64Url(claims.dump()) + ".c2ln";
}

// Seconds since the epoch, the unit of the `exp` claim, so a test can write "ten minutes from now"
// as `now() + 600`.
double now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Without an argument the `id_token` key is left out altogether, as in the Facebook tests, which
// get the identity from the profile request.
Json tokens(const std::string& idTokenText = "") {
    Json t{{"access_token", "at-123"}, {"token_type", "Bearer"}};
    if (!idTokenText.empty()) t["id_token"] = idTokenText;
    return t;
}

}  // namespace

TEST(FacebookSignIn, TheProfileAnswerDecidesTheLogin) {
    struct Case {
        const char* what;
        Answer me;
        bool loginSent;
        bool startedAgain;
    };
    // A profile needs an id, while the e-mail is optional. A 200 answer that cannot be used ends
    // the attempt, but a failed request opens the sign-in page again.
    const Case cases[] = {
        {"a full profile", {200, R"({"id":"fb-1","name":"Asha","email":"a@x.org"})"}, true, false},
        {"no e-mail shared", {200, R"({"id":"fb-1","name":"Asha"})"}, true, false},
        {"not JSON", {200, "<html>oops</html>"}, false, false},
        {"no id", {200, R"({"name":"Asha"})"}, false, false},
        {"no result", {500, ""}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An address from an earlier sign-in, which the login must fall back on when the profile
        // shares none.
        ProviderWorld world({{"_email", std::string("old@x.org")}});
        world.answers["/fb/token"] = {200, tokens().dump()};
        world.answers["/fb/me"] = c.me;
        const size_t opened = world.phone().openedUrls.size();
        EXPECT_EQ(world.signInWith("FacebookBtn", "code=c-1"), 200);
        // Still two in the restarted case: the test does not answer the second page, so no further
        // token request follows.
        ASSERT_EQ(world.requested.size(), 2u);
        EXPECT_EQ(world.requested[0], "POST /fb/token");
        EXPECT_EQ(world.requested[1], "GET /fb/me");
        EXPECT_EQ(world.requestsNamed("GAME_LOGIN").size(), c.loginSent ? 1u : 0u);
        EXPECT_EQ(world.phone().openedUrls.size(), opened + (c.startedAgain ? 2u : 1u));
        // The indicator stays up while something is pending, be it the game server's answer or the
        // restarted sign-in, and is gone when the attempt has ended.
        EXPECT_EQ(PreLoader::Inst->isShown(), c.loginSent || c.startedAgain);
        if (!c.loginSent) continue;
        const Json login = world.lastPayload("GAME_LOGIN");
        EXPECT_EQ(login["fid"], "fb-1");
        EXPECT_EQ(login["un"], "Asha");
        EXPECT_EQ(login["ue"], std::string(c.me.body).find("email") != std::string::npos ? "a@x.org" : "old@x.org");
        EXPECT_EQ(login["accessToken"], "at-123");
        EXPECT_EQ(world.prefs().getString("_fid"), "fb-1");
    }
}

TEST(FacebookSignIn, CancelledOrRefusedShowsTheToastAndHidesTheIndicator) {
    // Two ways to fail: the redirect itself brings an error, or it brings a code that the token
    // request then refuses with 400. The player must see the same result for both.
    for (const char* query : {"error=access_denied", "code=c-1"}) {
        SCOPED_TRACE(query);
        ProviderWorld world;
        world.answers["/fb/token"] = {400, R"({"error":"invalid_grant"})"};
        world.signInWith("FacebookBtn", query);
        ASSERT_FALSE(world.phone().toasts.empty());
        EXPECT_EQ(world.phone().toasts.back().text, "User cancel facebook login.");
        EXPECT_FALSE(PreLoader::Inst->isShown());
        EXPECT_EQ(world.gs().currentState, UIState::Login);
        EXPECT_TRUE(world.requestsNamed("GAME_LOGIN").empty());
    }
}

TEST(FacebookSignIn, LogOutWaitsForTheSignOutThenOpensTheLoginScreen) {
    ProviderWorld world;
    world.answers["/fb/token"] = {200, tokens().dump()};
    world.answers["/fb/me"] = {200, R"({"id":"fb-1","name":"Asha"})"};
    world.answers["/fb/revoke"] = {200, "{}"};
    world.signInWith("FacebookBtn", "code=c-1");
    ASSERT_TRUE(FacebookManager::Inst->IsLoggedIn());
    // The game server's answer is what opens the dashboard; the provider's sign-in alone only
    // sends the request.
    world.serverSends("GAME_LOGIN", Json{{"_id", "u1"}, {"userName", "Asha"}, {"ult", "fb"}}, {{"token", "t"}});
    ASSERT_EQ(world.gs().currentState, UIState::Dashboard);

    FacebookManager::Inst->FacebookLogOut();
    EXPECT_EQ(world.gs().currentState, UIState::Dashboard);  // until the check sees the sign-out
    world.advance(0.25);
    EXPECT_FALSE(FacebookManager::Inst->IsLoggedIn());
    EXPECT_EQ(world.gs().currentState, UIState::Login);
    // 0 is none of the kinds 1 to 4, so no remembered provider is left in the preferences after
    // the sign-out.
    EXPECT_EQ(world.prefs().getInt("session", -1), 0);

    world.clearLog();
    // Called again when nobody is signed in, which must take the other branch; the log was cleared
    // so that its line can only come from this call.
    FacebookManager::Inst->FacebookLogOut();
    EXPECT_TRUE(world.logContains("FacebookLogOut >>>> else >>>> "));
}

TEST(GoogleSignIn, TheIdTokenMustBeOursAndUnexpired) {
    struct Case {
        const char* what;
        std::string query;
        Json claims;
        bool signedIn;
        const char* status;
    };
    // The audience equals the build's `googleWebClientId` and the expiry is 600 seconds ahead. The
    // bad tokens are copies with a single claim changed, so each failure has one cause.
    const Json good{{"aud", "google-web"},       {"exp", now() + 600}, {"sub", "g-1"}, {"name", "Meera"},
                    {"email", "m@x.org"}, {"picture", "/pictures/m.png"}};
    Json wrongAudience = good, expired = good;
    wrongAudience["aud"] = "someone-else";
    expired["exp"] = now() - 5;
    const Case cases[] = {
        {"ours", "code=c-1", good, true, "Welcome: Meera!"},
        {"a wrong audience", "code=c-1", wrongAudience, false, "Got Error: Failed wrong audience"},
        {"expired", "code=c-1", expired, false, "Got Error: Failed expired"},
        {"cancelled", "error=access_denied", good, false, "Canceled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProviderWorld world;
        world.answers["/google/token"] = {200, tokens(idToken(c.claims)).dump()};
        world.signInWith("GoogleBtn", c.query);
        ASSERT_FALSE(GoogleSignIn::Inst->statusLines().empty());
        EXPECT_EQ(GoogleSignIn::Inst->statusLines().front(), "Calling SignIn");
        EXPECT_EQ(GoogleSignIn::Inst->statusLines().back(), c.status);
        EXPECT_EQ(world.requestsNamed("GAME_LOGIN").size(), c.signedIn ? 1u : 0u);
        // After a success the indicator waits for the game server's answer; after a failure it
        // must be gone so that the player can try again.
        EXPECT_EQ(PreLoader::Inst->isShown(), c.signedIn);
        if (!c.signedIn) continue;
        const Json login = world.lastPayload("GAME_LOGIN");
        EXPECT_EQ(login["gid"], "g-1");
        // A picture path starting with "/" is resolved against the issuer's host, which drops the
        // issuer's own "/oauth" part.
        EXPECT_EQ(login["pp"], "http://127.0.0.1:9/pictures/m.png");
        EXPECT_EQ(world.prefs().getString("gemail"), "m@x.org");
        EXPECT_TRUE(GoogleSignIn::Inst->signedIn);
    }
}

TEST(GoogleSignIn, ABrowserThatNeverAnswersLeavesTheIndicatorToItsLimit) {
    ProviderWorld world;
    ASSERT_TRUE(world.click("LoginUI/GoogleBtn"));
    const std::string url = world.phone().openedUrls.back();
    const std::string redirect = oauth::queryValue(url.substr(url.find('?') + 1), "redirect_uri");
    // One second past the flow's limit. The indicator check below relies on `kTimeLimit` + 1
    // staying under the indicator's 1000 seconds.
    world.advance(OAuthFlow::kTimeLimit + 1);
    EXPECT_FALSE(GoogleSignIn::Inst->flow().isOpen());
    EXPECT_EQ(TestBrowser::get(redirect + "?code=late").status, 0);  // the listener is gone
    EXPECT_TRUE(PreLoader::Inst->isShown());                        // its own 1000-second limit
    EXPECT_TRUE(world.requestsNamed("GAME_LOGIN").empty());
}

TEST(AppleSignIn, ASignInWithoutAUserShowsTheErrorAndOneWithOneLogsIn) {
    {
        ProviderWorld world;
        world.signInWith("AppleBtn", "error=access_denied");
        ASSERT_FALSE(world.phone().toasts.empty());
        EXPECT_EQ(world.phone().toasts.back().text, "Sign in with Apple was cancelled.");
        EXPECT_FALSE(PreLoader::Inst->isShown());
        EXPECT_TRUE(world.logContains("OnLogin CallbackArgs.."));
    }
    ProviderWorld world;
    // The claims hold a name but no e-mail, and the sign-in must go through all the same.
    world.answers["/apple/token"] = {
        200, tokens(idToken({{"aud", "apple-service"}, {"exp", now() + 600}, {"sub", "a-1"}, {"name", "Kiran"}}))
                 .dump()};
    world.signInWith("AppleBtn", "code=c-1");
    // No login answer has been sent in this test, so the kind and the Apple id are set by the
    // provider's flow itself, before the server replies.
    EXPECT_EQ(world.gs().session, GameSession::apple);
    EXPECT_EQ(world.prefs().getString("apple_id"), "a-1");
    const Json login = world.lastPayload("GAME_LOGIN");
    EXPECT_EQ(login["aid"], "a-1");
    EXPECT_EQ(login["un"], "Kiran");
    EXPECT_FALSE(login["idToken"].get<std::string>().empty());
    // The token went with that one request only: a re-sign-in carries the identity alone.
    world.gs().loginUser();
    EXPECT_FALSE(world.lastPayload("GAME_LOGIN").contains("idToken"));
}

TEST(AppleSignIn, NotOfferedWhenTheBuildNamesNoService) {
    ClientWorld world;  // the test build names no identity service
    // With no service named there is no manager, and the button has nothing to call; this is the
    // state in which it falls back to the toast.
    EXPECT_EQ(AppleSigninManager::Inst, nullptr);
    ASSERT_TRUE(world.click("LoginUI/AppleBtn"));
    ASSERT_FALSE(world.phone().toasts.empty());
    EXPECT_EQ(world.phone().toasts.back().text, "Unsupported Platform!");
}
