#pragma once
// A browser for the test identity provider's pages, without a person: it loads the authorisation
// page, fills its form (an account, "allow" or "cancel"), submits it and follows the redirect to
// the game's loopback listener, as the system browser would.
#include <string>

class TestBrowser {
  public:
    struct Page {
        long status = 0;  // 0: no answer (nothing listens there)
        std::string body;
        std::string location;  // a redirect's target
    };
    // An extra certificate authority (PEM file) to trust for https pages; empty: the system's only.
    static void trust(const std::string& caFile);
    static Page get(const std::string& url);
    static Page postForm(const std::string& url, const std::string& body);

    // Runs the chooser at `authorizeUrl`; the loopback's answer (status 0 when it refused).
    // `account` empty: the page's first choice.
    static Page signIn(const std::string& authorizeUrl, const std::string& decision = "allow",
                       const std::string& account = "");
    // The redirect target the provider sent the browser to during the last signIn().
    static std::string lastRedirect();
};
