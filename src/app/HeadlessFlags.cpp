/*
 * Turns the headless client's arguments into one HeadlessFlags value, or into a message about the
 * first argument that does not fit. A single pass sorts them into settings overrides, plain
 * switches and flags that take a value. Values land in a local struct, so a failed parse hands out
 * no half-filled flags. Rules that involve several flags wait until the pass is over, which keeps
 * them independent of argument order. The usage text is separate and has to be edited along with
 * the parser.
 */
#include "app/HeadlessFlags.h"

#include <charconv>

namespace {

// Succeeds only if the whole text is one number that fits T: "12x" stops short of the end, while
// an empty text, a leading space or a plus sign gives an error code.
template <class T>
bool number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Accepts 1 to 32 digits. The code stays a string, so leading zeros survive and its length is not
// bound by an integer type.
bool isPrivateCode(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

HeadlessFlagsResult parseHeadlessFlags(const std::vector<std::string>& args) {
    HeadlessFlags f;
    bool fpsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Takes the next argument and moves `i` past it, so the loop does not read it again as a
        // flag. A following "--..." counts as a missing value, but "-5" is taken and left to the
        // range checks.
        auto value = [&]() {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return false;
            v = args[++i];
            return true;
        };
        auto fail = [](std::string why) { return HeadlessFlagsResult{std::nullopt, std::move(why)}; };
        // This test comes before the known flags, so "--games=3" becomes a settings override and
        // leaves `games` at 1; the flag itself needs "--games 3".
        if (a.starts_with("--") && a.find('=') != std::string::npos) {
            f.overrides.push_back(a);
            continue;
        }
        if (a == "--bot") {
            f.bot = true;
            continue;
        }
        if (a == "--swipe") {
            f.swipe = true;
            continue;
        }
        if (a == "--notifications") {
            f.notifications = true;
            continue;
        }
        if (a == "--background") {
            f.background = true;
            continue;
        }
        if (a == "--media") {
            f.media = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            f.help = true;
            continue;
        }
        // Keep this list in step with the chain below: a flag missing here is refused as unknown,
        // and one without a branch there would swallow its value silently.
        const bool takesValue = a == "--config-url" || a == "--direct" || a == "--settings" || a == "--data-dir" ||
                                a == "--games" || a == "--seats" || a == "--stake" || a == "--private" ||
                                a == "--log-level" || a == "--timeout" || a == "--stats" || a == "--fps" ||
                                a == "--max-idle" || a == "--mute-media-after";
        if (!takesValue) return fail("unknown flag " + a);
        if (!value()) return fail(a + " needs a value");
        if (a == "--config-url") {
            f.configUrl = v;
        } else if (a == "--direct") {
            f.directUrl = v;
        } else if (a == "--settings") {
            f.settingsFile = v;
        } else if (a == "--data-dir") {
            f.dataDir = v;
        } else if (a == "--games") {
            if (!number(v, f.games) || f.games < 1) return fail("bad --games '" + v + "' (a whole number, 1 or more)");
        } else if (a == "--seats") {
            if (!number(v, f.seats) || (f.seats != 4 && f.seats != 5)) return fail("bad --seats '" + v + "' (4 or 5)");
        } else if (a == "--stake") {
            if (!number(v, f.stake) || f.stake < 1) return fail("bad --stake '" + v + "' (a positive whole number)");
        } else if (a == "--private") {
            if (v != "create" && !isPrivateCode(v)) return fail("bad --private '" + v + "' (create or a table code of digits)");
            f.privateTable = v;
        } else if (a == "--log-level") {
            if (v != "debug" && v != "info") return fail("bad --log-level '" + v + "' (debug or info)");
            f.logLevel = v;
        } else if (a == "--timeout") {
            if (!number(v, f.timeoutSeconds) || f.timeoutSeconds < 0) return fail("bad --timeout '" + v + "'");
        } else if (a == "--stats") {
            f.statsFile = v;
        } else if (a == "--mute-media-after") {
            if (!number(v, f.muteMediaAfter) || f.muteMediaAfter <= 0) return fail("bad --mute-media-after '" + v + "'");
        } else if (a == "--fps") {
            fpsGiven = true;
            // from_chars also reads "nan", which fails both comparisons; negating the accepted
            // range therefore refuses it.
            if (!number(v, f.fps) || !(f.fps >= 1 && f.fps <= 1000)) return fail("bad --fps '" + v + "' (1 to 1000)");
        } else if (a == "--max-idle") {
            if (!number(v, f.maxIdleSeconds) || !(f.maxIdleSeconds >= 0 && f.maxIdleSeconds <= 60))
                return fail("bad --max-idle '" + v + "' (0 to 60 seconds)");
        }
    }
    if (!f.configUrl.empty() && !f.directUrl.empty()) return {std::nullopt, "--config-url and --direct exclude each other"};
    // Applied after the loop so that the order of the flags does not matter: "--fps 60 --bot"
    // keeps 60, "--bot" alone gets 30.
    if (f.bot && !fpsGiven) f.fps = kBotFps;
    return {f, {}};
}

std::string headlessUsage() {
    return "usage: cardgame-headless [--config-url URL | --direct URL] [--settings FILE] [--data-dir DIR]\n"
           "                         [--bot [--swipe]] [--games N] [--seats 4|5] [--stake N] [--private create|CODE]\n"
           "                         [--log-level debug|info] [--timeout SECONDS] [--stats FILE]\n"
           "                         [--fps N] [--max-idle SECONDS]\n"
           "                         [--notifications] [--background] [--media [--mute-media-after SECONDS]]\n"
           "                         [--name=value ...]   (build settings, e.g. --isEncrypt=false)\n"
           "Prints one line per table event on standard output; exits 0 after N games (--bot).\n"
           "--fps is 60, 30 for a bot.\n";
}
