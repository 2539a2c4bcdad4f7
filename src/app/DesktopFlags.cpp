/*
 * Turns the argument list into a filled record or an error message, never both. One pass matches
 * each argument against two tables, flags with a value and plain switches, and handles the size
 * and the optional address by hand. The first bad argument ends the parse. Checks that depend on
 * the final values come after the loop, so the order of flags doesn't matter to them.
 */
#include "app/DesktopFlags.h"

#include <charconv>

namespace {

// Both parts must be used up to their last character and lie in 1 to 16384: "1280x720" gives 1280
// and 720, while "1280x720x2" fails because "x2" is left over. The width may already be written
// when the height fails, so callers must drop both on false.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    auto num = [](std::string_view v, int& out) {
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
        return ec == std::errc() && p == v.data() + v.size() && out > 0 && out <= 16384;
    };
    return num(std::string_view(s).substr(0, x), w) && num(std::string_view(s).substr(x + 1), h);
}

}  // namespace

DesktopFlagsResult parseDesktopFlags(const std::vector<std::string>& args) {
    DesktopFlags f;
    const std::pair<const char*, std::string DesktopFlags::*> valued[] = {
        {"--config-url", &DesktopFlags::configUrl},  {"--settings", &DesktopFlags::settingsFile},
        {"--data-dir", &DesktopFlags::dataDir},      {"--font-dir", &DesktopFlags::fontDir},
        {"--automation", &DesktopFlags::automation}, {"--screenshot", &DesktopFlags::screenshot},
        {"--scene", &DesktopFlags::scene},           {"--lang", &DesktopFlags::lang},
        {"--pick-file", &DesktopFlags::pickFile},
    };
    const std::pair<const char*, bool DesktopFlags::*> switches[] = {
        {"--direct", &DesktopFlags::direct},
        {"--headless", &DesktopFlags::headless},
        {"--help", &DesktopFlags::help},
        {"-h", &DesktopFlags::help},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i past the value, so the loop doesn't read it as a flag. Only a leading "--" marks
        // the next argument as a flag; "-h" would be taken as the value.
        auto takeValue = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return false;
            out = args[++i];
            return true;
        };
        bool known = false;
        for (auto& [name, member] : valued) {
            if (a != name) continue;
            if (!takeValue(f.*member)) return {std::nullopt, a + " needs a value"};
            known = true;
        }
        for (auto& [name, member] : switches) {
            if (a != name) continue;
            f.*member = true;
            known = true;
        }
        // The switch table has already accepted the flag; a missing address is no error here.
        if (a == "--direct" && i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            f.directUrl = args[++i];  // the same optional address as the headless client's --direct
        }
        if (a == "--size") {
            std::string size;
            if (!takeValue(size)) return {std::nullopt, a + " needs a value"};
            if (!parseSize(size, f.width, f.height)) return {std::nullopt, "bad --size '" + size + "' (WxH)"};
            known = true;
        }
        if (!known) return {std::nullopt, "unknown flag " + a};
    }
    if (f.lang != "en" && f.lang != "pa" && f.lang != "hi")
        return {std::nullopt, "bad --lang '" + f.lang + "' (en, pa or hi)"};
    if (!f.screenshot.empty() && f.scene.empty()) return {std::nullopt, "--screenshot needs --scene"};
    return {f, {}};
}

std::string desktopUsage() {
    return "usage: cardgame [--config-url URL] [--direct [URL]] [--settings FILE] [--data-dir DIR] "
           "[--headless]\n"
           "                [--font-dir DIR] [--automation FILE] [--name=value build settings...]\n"
           "       cardgame --screenshot FILE.png --scene NAME [--lang en|pa|hi] [--size WxH]\n";
}
