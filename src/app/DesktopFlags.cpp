#include "app/DesktopFlags.h"

#include <charconv>

namespace {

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
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return false;
            out = args[++i];
            return true;
        };
        std::string size;
        bool ok = true;
        if (a == "--config-url")
            ok = value(f.configUrl);
        else if (a == "--direct")
            f.direct = true;
        else if (a == "--settings")
            ok = value(f.settingsFile);
        else if (a == "--data-dir")
            ok = value(f.dataDir);
        else if (a == "--headless")
            f.headless = true;
        else if (a == "--font-dir")
            ok = value(f.fontDir);
        else if (a == "--screenshot")
            ok = value(f.screenshot);
        else if (a == "--scene")
            ok = value(f.scene);
        else if (a == "--lang")
            ok = value(f.lang);
        else if (a == "--size") {
            ok = value(size);
            if (ok && !parseSize(size, f.width, f.height))
                return {std::nullopt, "bad --size '" + size + "' (WxH)"};
        } else if (a == "--help" || a == "-h")
            f.help = true;
        else
            return {std::nullopt, "unknown flag " + a};
        if (!ok) return {std::nullopt, a + " needs a value"};
    }
    if (f.lang != "en" && f.lang != "pa" && f.lang != "hi")
        return {std::nullopt, "bad --lang '" + f.lang + "' (en, pa or hi)"};
    if (!f.screenshot.empty() && f.scene.empty()) return {std::nullopt, "--screenshot needs --scene"};
    return {f, {}};
}

std::string desktopUsage() {
    return "usage: cardgame [--config-url URL] [--direct] [--settings FILE] [--data-dir DIR] [--headless]\n"
           "                [--font-dir DIR]\n"
           "       cardgame --screenshot FILE.png --scene NAME [--lang en|pa|hi] [--size WxH]\n";
}
