#pragma once
// Command line of the desktop program.
#include <optional>
#include <string>
#include <vector>

struct DesktopFlags {
    std::string configUrl;  // --config-url: the configuration object's address
    bool direct = false;  // --direct [URL]: no configuration request; the settings' Socket.IO address, or URL
    std::string directUrl;
    std::string settingsFile;  // --settings: the build settings file (default assets/settings/build.json)
    std::string dataDir;       // --data-dir: preferences and downloads (default ~/.local/share/cardgame)
    bool headless = false;     // --headless: no window, no sound
    std::string fontDir;       // --font-dir: where the Noto fonts are
    std::string automation;    // --automation FILE: visible nodes and their window rectangles, for UI tests
    std::string pickFile;      // --pick-file PATH: the picture picker answers this file (UI tests)

    // Offscreen screenshot of a named scene: --screenshot FILE.png --scene NAME --lang en|pa|hi --size WxH
    std::string screenshot;
    std::string scene;
    std::string lang = "en";
    int width = 1280;
    int height = 720;

    bool help = false;
};

// Fails with a message for an unknown flag, a missing value or a bad size or language.
struct DesktopFlagsResult {
    std::optional<DesktopFlags> flags;
    std::string error;
};
DesktopFlagsResult parseDesktopFlags(const std::vector<std::string>& args);
std::string desktopUsage();
