/*
 * Plays the person at a sign-in page with libcurl: it loads the page, picks the form apart with
 * regular expressions, posts the answer and then requests the redirect target itself. Requests go
 * through transfer(), which opens a new curl handle each time, so no cookies carry over from one
 * to the next. The certificate file and the last redirect are shared by the whole process, so
 * trust() has to come before the https requests that need it.
 */
#include "TestBrowser.h"

#include <curl/curl.h>

#include <cstring>
#include <regex>

namespace {

// Emptied when signIn() starts and set only on a 302 with a target, so it stays empty after a
// sign-in that got no redirect.
std::string g_lastRedirect;
std::string g_caFile;

// libcurl may deliver a body in several pieces, hence the append; returning any other count would
// make it abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// Redirects are reported, not followed, because curl follows them only when asked to. When the
// transfer fails, the status stays 0.
TestBrowser::Page transfer(const std::string& url, const std::string* form) {
    TestBrowser::Page page;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Setting the fields also turns the request into a POST. curl keeps only the pointer, so the
    // string must outlive the transfer.
    if (form) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form->c_str());
    if (!g_caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, g_caFile.c_str());
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &page.status);
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        // The text belongs to the curl handle, so it is copied before the cleanup below.
        if (location) page.location = location;
    }
    curl_easy_cleanup(curl);
    return page;
}

std::string unescapeHtml(std::string s) {
    // "&amp;" comes last so that "&amp;lt;" ends as "&lt;" and is not unescaped twice to "<".
    for (auto [from, to] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, strlen(from), to);
    }
    return s;
}

std::string escape(const std::string& s) {
    char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
    std::string out = e;
    curl_free(e);
    return out;
}

}  // namespace

void TestBrowser::trust(const std::string& caFile) {
    g_caFile = caFile;
}

TestBrowser::Page TestBrowser::get(const std::string& url) {
    return transfer(url, nullptr);
}

TestBrowser::Page TestBrowser::postForm(const std::string& url, const std::string& body) {
    return transfer(url, &body);
}

std::string TestBrowser::lastRedirect() {
    return g_lastRedirect;
}

TestBrowser::Page TestBrowser::signIn(const std::string& authorizeUrl, const std::string& decision,
                                      const std::string& account) {
    g_lastRedirect.clear();
    Page page = get(authorizeUrl);
    std::smatch m;
    if (page.status != 200 || !std::regex_search(page.body, m, std::regex(R"re(<form method="post" action="([^"]+)")re")))
        return page;
    // The search for the slash starts after "://", so the origin keeps scheme, host and port. The
    // action is appended to it as it stands and so must be a path starting with a slash.
    const std::string origin = authorizeUrl.substr(0, authorizeUrl.find('/', authorizeUrl.find("://") + 3));
    const std::string action = origin + m[1].str();
    std::string form;
    const std::regex hidden(R"re(<input type="hidden" name="([^"]+)" value="([^"]*)">)re");
    // Values leave their HTML escaping before they get their URL escaping; names are sent as they
    // are.
    for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), hidden); it != std::sregex_iterator(); ++it)
        form += (form.empty() ? "" : "&") + (*it)[1].str() + "=" + escape(unescapeHtml((*it)[2].str()));
    std::string chosen = account;
    if (chosen.empty() && std::regex_search(page.body, m, std::regex(R"re(name="account" value="([^"]+)")re")))
        chosen = unescapeHtml(m[1].str());
    form += "&account=" + escape(chosen) + "&decision=" + escape(decision);
    Page answer = postForm(action, form);
    if (answer.status != 302 || answer.location.empty()) return answer;
    g_lastRedirect = answer.location;
    return get(answer.location);
}
