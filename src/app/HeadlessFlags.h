#pragma once
// Command line of the headless client (cardgame-headless). Scripts rely on these names.
#include <optional>
#include <string>
#include <vector>

// A bot draws nothing; its answer (a double tap 0.1 s apart, then the card's throw) takes the gap
// and up to three frames: at 30 frames a second at most 0.2 s, within the quarter of a second a
// turn is given, for about 70 % of the processor time of 60 (bench/README.md). At 20 it would be
// 0.25 s, with nothing to spare.
inline constexpr double kBotFps = 30;

struct HeadlessFlags {
    std::string configUrl;     // --config-url: replaces the chosen entry of _versionUrls
    std::string directUrl;     // --direct URL: direct mode with that Socket.IO address
    std::string settingsFile;  // --settings: the build settings file
    std::string dataDir;       // --data-dir: preferences and files of this client
    bool bot = false;          // --bot: play through the screens
    bool swipe = false;        // --swipe: the bot throws every card with a swipe, not a double tap
    int games = 1;             // --games N: games to finish before leaving the table
    int seats = 4;             // --seats 4|5
    long long stake = 0;       // --stake N: 0 takes the lowest stake of the ladder
    std::string privateTable;  // --private create|CODE
    std::string logLevel = "info";  // --log-level debug|info
    double timeoutSeconds = 0;      // --timeout S: a bot that has not finished by then fails (0: never)
    std::string statsFile;          // --stats FILE: per-play round trips and frame figures, JSON
    double fps = 60;                // --fps N: frames a second at most (a bot: kBotFps unless given)
    double maxIdleSeconds = 0.25;   // --max-idle S: longest sleep with nothing due (0: a frame every 1/fps)
    bool notifications = false;     // --notifications: push messages as desktop notifications
    bool background = false;        // --background: start as a game that is not in front
    bool media = false;             // --media: voice and video with test sources, "media" lines
    double muteMediaAfter = 0;      // --mute-media-after S: own picture and sound off S s into a call
    bool help = false;
    // --name=value settings overrides (BuildSettings::applyOverrides).
    std::vector<std::string> overrides;
};

struct HeadlessFlagsResult {
    std::optional<HeadlessFlags> flags;
    std::string error;
};
// Fails with a message for an unknown flag, a missing or malformed value.
HeadlessFlagsResult parseHeadlessFlags(const std::vector<std::string>& args);
std::string headlessUsage();
