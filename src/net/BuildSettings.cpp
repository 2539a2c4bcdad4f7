/*
 * Turns a JSON settings document into a BuildSettings record and lays command-line values over it.
 * load() parses the file and leaves the type checks to fromJson(), which keeps the struct's
 * default for an absent key. applyOverrides() writes the current record out with settingsToJson(),
 * edits that document and reads it back through fromJson(), so both sources pass the same checks.
 * A new setting therefore needs its key in both functions.
 */
#include "net/BuildSettings.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "net/JsonText.h"

#ifndef CARDGAME_ASSET_DIR
// This fallback is a relative path, so it depends on the working directory of the process.
#define CARDGAME_ASSET_DIR "assets"
#endif

namespace {

// The keys written here are the names applyOverrides() accepts. A field missing here would fall
// back to its default as soon as any override is applied.
Json settingsToJson(const BuildSettings& s) {
    return Json{{"_server", static_cast<int>(s._server)},
                {"_serverUrls", s._serverUrls},
                {"_versionUrls", s._versionUrls},
                {"_uploadImgpaths", s._uploadImgpaths},
                {"isDirect", s.isDirect},
                {"isEncrypt", s.isEncrypt},
                {"isDebugLog", s.isDebugLog},
                {"EncKeyString", s.EncKeyString},
                {"EncIvString", s.EncIvString},
                {"_internetCheckUrl", s._internetCheckUrl},
                {"reconnectDelay", s.reconnectDelay},
                {"caFile", s.caFile},
                {"_identityIssuers", s._identityIssuers},
                {"facebookAppId", s.facebookAppId},
                {"googleWebClientId", s.googleWebClientId},
                {"appleServiceId", s.appleServiceId},
                {"_analyticsUrls", s._analyticsUrls},
                {"_pushUrls", s._pushUrls},
                {"isAgoraTesting", s.isAgoraTesting},
                {"AppID", s.AppID},
                {"rtcTestSources", s.rtcTestSources}};
}

// An absent key leaves `out` as it was. A conversion error is replaced by one that names the key,
// which the library's own message would not do.
template <typename T>
void read(const Json& doc, const char* key, T& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    try {
        out = it->get<T>();
    } catch (const std::exception&) {
        throw std::invalid_argument(std::string("setting \"") + key + "\" has the wrong type");
    }
}

}  // namespace

BuildSettings BuildSettings::fromJson(const Json& doc) {
    if (!doc.is_object()) throw std::invalid_argument("settings document is not an object");
    BuildSettings s;
    // Read as a plain int and checked before the cast, so that 2 throws instead of becoming a
    // server number for which the two-entry tables have no entry.
    int server = static_cast<int>(s._server);
    read(doc, "_server", server);
    if (server != 0 && server != 1)
        throw std::invalid_argument("setting \"_server\" must be 0 (Local) or 1 (Live)");
    s._server = static_cast<ChooseSERVER>(server);
    read(doc, "_serverUrls", s._serverUrls);
    read(doc, "_versionUrls", s._versionUrls);
    read(doc, "_uploadImgpaths", s._uploadImgpaths);
    read(doc, "isDirect", s.isDirect);
    read(doc, "isEncrypt", s.isEncrypt);
    read(doc, "isDebugLog", s.isDebugLog);
    read(doc, "EncKeyString", s.EncKeyString);
    read(doc, "EncIvString", s.EncIvString);
    read(doc, "_internetCheckUrl", s._internetCheckUrl);
    read(doc, "reconnectDelay", s.reconnectDelay);
    read(doc, "isAgoraTesting", s.isAgoraTesting);
    read(doc, "AppID", s.AppID);
    read(doc, "rtcTestSources", s.rtcTestSources);
    read(doc, "caFile", s.caFile);
    read(doc, "_identityIssuers", s._identityIssuers);
    read(doc, "facebookAppId", s.facebookAppId);
    read(doc, "googleWebClientId", s.googleWebClientId);
    read(doc, "appleServiceId", s.appleServiceId);
    read(doc, "_analyticsUrls", s._analyticsUrls);
    read(doc, "_pushUrls", s._pushUrls);
    return s;
}

std::string BuildSettings::defaultPath() {
    return std::string(CARDGAME_ASSET_DIR) + "/settings/build.json";
}

BuildSettings BuildSettings::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read settings file " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string error;
    auto doc = net::parseJson(buffer.str(), &error);
    if (!doc) throw std::runtime_error("settings file " + path + ": " + error);
    try {
        return fromJson(*doc);
    } catch (const std::invalid_argument& e) {
        // fromJson() does not know the path; wrapping its error adds the file name and gives
        // callers of load() the same exception type as the failures above.
        throw std::runtime_error("settings file " + path + ": " + e.what());
    }
}

std::vector<std::string> BuildSettings::applyOverrides(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    Json doc = settingsToJson(*this);
    bool changed = false;
    for (const auto& arg : args) {
        // The first '=' splits the argument, so the value may contain more of them, as a URL with
        // a query does.
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
            rest.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2, eq - 2);
        std::string text = arg.substr(eq + 1);
        int index = -1;
        // "--_serverUrls[1]=x" gives index 1 and the name "_serverUrls". The npos test comes
        // first, so back() is not called on the empty name of "--=x".
        if (size_t open = name.find('['); open != std::string::npos && name.back() == ']') {
            // The tables have two entries, hence 0 or 1. A bad index throws even when the name is
            // unknown, because names are checked only afterwards.
            auto parsed = net::parseInt32(name.substr(open + 1, name.size() - open - 2));
            if (!parsed || *parsed < 0 || *parsed > 1) throw std::invalid_argument("bad index in " + arg);
            index = *parsed;
            name.resize(open);
        }
        // An unknown name is handed back to the caller and not treated as an error.
        if (!doc.contains(name)) {
            rest.push_back(arg);
            continue;
        }
        Json& slot = index >= 0 ? doc[name][static_cast<size_t>(index)] : doc[name];
        // Text for a string setting is taken as it stands, so --AppID=123 stays the string "123".
        // Other settings are parsed as JSON: true, 0.5, or a whole table as an array.
        if (slot.is_string()) {
            slot = text;
        } else {
            auto value = net::parseJson(text);
            if (!value) throw std::invalid_argument("bad value in " + arg);
            slot = *value;
        }
        changed = true;
    }
    // The record is replaced only after all arguments and fromJson() have succeeded, so an
    // exception leaves it unchanged.
    if (changed) *this = fromJson(doc);
    return rest;
}
