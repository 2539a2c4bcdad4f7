/*
 * Runs the client with its web requests caught by an interceptor and answered from the plain
 * settings in `EconomyWeb`, while socket messages go through the `ClientWorld` helpers. The
 * constructor installs the interceptor before it configures the client, so the first request is
 * already caught. Each request is recorded and then answered by the ending of its address, with
 * the settings read at that moment. A test therefore passes settings to the constructor to shape
 * the first loads, or changes `web` later to shape the next ones.
 */
#pragma once
// The whole client signed in on the dashboard, with the local server's web side answered here:
// the advert endpoints and the test payment service. Web requests never leave the test.
#include <string>
#include <vector>

#include "core/GS.h"
#include "economy/AdmobManagar.h"
#include "engine/io/WebClient.h"
#include "engine/scene/Widgets.h"
#include "lobby/DashboardUI.h"
#include "lobby/LobbyWorld.h"
#include "support/ClientWorld.h"

// What the local server's web side answers.
struct EconomyWeb {
    bool rewardedOk = true;
    std::string video = std::string("\x1a\x45\xdf\xa3", 4) + std::string(64, '\0');  // a WebM header
    double seconds = 3;
    bool interstitialOk = true;
    bool completeOk = true;
    // An empty receipt makes the test purchase fail with 503.
    std::string receipt = "receipt-1";
    // Counts the rewarded adverts given out; the number becomes the tail of the next view id.
    int rewardedServed = 0;
    // Holds the requests in order of arrival, refused ones included, because they are recorded
    // before an answer is chosen.
    std::vector<engine::WebRequestInfo> requests;
};

class EconomyWorld : public ClientWorld {
  public:
    using Web = EconomyWeb;

    // The base is told not to start by itself: `web` is built only after `ClientWorld`, and the
    // interceptor reads it. Installing the interceptor after `configure` would let the first
    // requests pass it by.
    explicit EconomyWorld(Web setup = {}) : ClientWorld(manualStart()), web(std::move(setup)) {
        engine().web().setInterceptor([this](const engine::WebRequestInfo& r) { return answer(r); });
        configure(defaultConfig());
        advance(1.0);
        accept();
        advance(1.0);
    }

    // Static because it is called to build the base, before there is an object to call it on.
    static Setup manualStart() {
        Setup s;
        s.startUp = false;
        return s;
    }

    // The login answer, delivered, and its frame.
    void signIn(const Json& data = LobbyWorld::loginData()) { serverSends("GAME_LOGIN", data, {{"token", "tok"}}); }

    // A missing label gives a text naming its path, so a failed comparison says what was not found
    // instead of crashing.
    std::string text(std::string_view path) const {
        auto* label = findComponent<engine::Label>(path);
        return label ? label->text() : std::string("<no label ") + std::string(path) + ">";
    }
    // False for a node hidden by a parent and also for a path that finds nothing, so a check for
    // false alone does not show that the node exists.
    bool active(std::string_view path) const {
        engine::Node* n = find(path);
        return n && n->activeInHierarchy();
    }
    // `phone()` cannot be called on a const world, hence the cast; the toasts are only copied.
    std::vector<std::string> toastTexts() const {
        std::vector<std::string> out;
        for (const auto& t : const_cast<EconomyWorld*>(this)->phone().toasts) out.push_back(t.text);
        return out;
    }
    // Matches the fragment anywhere in the address, so a short one may count several endpoints
    // together.
    size_t requestsTo(const std::string& fragment) const {
        size_t n = 0;
        for (const auto& r : web.requests) n += r.url.find(fragment) != std::string::npos;
        return n;
    }

    Web web;

  private:
    // Gives a response on every path and never an empty optional. The status starts at 200 and the
    // branches fill in a body or refuse.
    std::optional<engine::WebResponse> answer(const engine::WebRequestInfo& r) {
        web.requests.push_back(r);
        engine::WebResponse res;
        res.status = 200;
        auto refuse = [&] {
            res.status = 503;
            res.error = "HTTP 503";
            return res;
        };
        if (r.url.ends_with("/ads/interstitial")) {
            if (!web.interstitialOk) return refuse();
            res.body = R"({"id":"i1","image":"/ads/creative/interstitial.png"})";
        } else if (r.url.ends_with("/ads/creative/interstitial.png")) {
            // The smallest PNG header that carries a size.
            const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 0, 64, 0, 0, 0, 36, 8, 6, 0, 0, 0};
            // The length is passed because the bytes contain zeros, at which a plain C string
            // would end.
            res.body.assign(reinterpret_cast<const char*>(png), sizeof png);
        } else if (r.url.ends_with("/ads/rewarded")) {
            // A refusal returns before the counter moves, so the first advert really served is
            // still number 0.
            if (!web.rewardedOk) return refuse();
            // A new view id for every advert, as the server gives.
            const std::string n = std::to_string(web.rewardedServed++);
            // Padded to 32 characters: number 0 gives 31 letters and "0", number 10 gives 30
            // letters and "10".
            res.body = Json{{"id", std::string(32 - n.size(), 'a') + n},
                            {"video", "/ads/creative/rewarded.webm"},
                            {"seconds", web.seconds},
                            {"reward", 500},
                            {"type", "chips"}}
                           .dump();
        } else if (r.url.ends_with("/ads/creative/rewarded.webm")) {
            res.body = web.video;
        } else if (r.url.ends_with("/complete")) {
            if (!web.completeOk) return refuse();
            // Differs from the 500 in the advert, so a test can tell which amount the client took.
            res.body = R"({"reward":500.9,"type":"chips"})";
        } else if (r.url.ends_with("/pay/test/purchase")) {
            if (web.receipt.empty()) return refuse();
            res.body = Json{{"receipt", web.receipt}, {"test", true}}.dump();
        } else {
            return refuse();
        }
        return res;
    }
};
