#pragma once
// Values of the build: server address tables, switches and cipher strings. They live in
// assets/settings/build.json (shared with the local server) and may be overridden on the
// command line with --name=value (tables: --name[index]=value).
#include <array>
#include <string>
#include <vector>

#include "net/Config.h"

struct BuildSettings {
    ChooseSERVER _server = ChooseSERVER::Local;
    std::array<std::string, 2> _serverUrls;
    std::array<std::string, 2> _versionUrls;
    std::array<std::string, 2> _uploadImgpaths;
    bool isDirect = false;
    bool isEncrypt = true;
    bool isDebugLog = false;
    std::string EncKeyString;
    std::string EncIvString;
    std::string _internetCheckUrl;
    // How often the socket's connect loop looks at an open transport, in seconds.
    double reconnectDelay = 1.0;
    // An extra certificate authority (PEM file) for wss://, besides the system store.
    std::string caFile;
    // The identity service of the provider sign-ins, per server ("<issuer>/fb", "/google",
    // "/apple"), and the client ids it knows this game by.
    std::array<std::string, 2> _identityIssuers;
    std::string facebookAppId;
    std::string googleWebClientId;
    std::string appleServiceId;
    // The analytics endpoint and the push service of each server (the local server answers both).
    std::array<std::string, 2> _analyticsUrls;
    std::array<std::string, 2> _pushUrls;
    // Live voice and video at the table, its application identifier, and test sources in place
    // of the camera and microphone.
    bool isAgoraTesting = false;
    std::string AppID = "configure-me";
    bool rtcTestSources = false;

    // Reads a settings document; throws std::runtime_error naming the file and the problem.
    static BuildSettings load(const std::string& path);
    // assets/settings/build.json under the asset folder.
    static std::string defaultPath();
    static BuildSettings fromJson(const Json& doc);

    // Applies --name=value overrides for the names above; returns the arguments it did not use.
    // Throws std::invalid_argument for a known name with a value of the wrong kind.
    std::vector<std::string> applyOverrides(const std::vector<std::string>& args);
};
