// The desktop program: the client in an SDL window (or headless), and the offscreen screenshots.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Client.h"
#include "app/DesktopFlags.h"
#include "app/SceneShots.h"
#include "engine/FrameLoop.h"
#include "engine/render/Canvas.h"
#include "engine/render/DesktopHost.h"
#include "engine/render/MixerAudio.h"
#include "engine/scene/PaintedCache.h"
#include "net/SocketHandler.h"

namespace {

// Exit code when no display can be opened (scripts/play.sh then runs the headless client).
constexpr int kNoDisplay = 3;
// How long the start waits for the configuration's answer before making the window's renderer.
constexpr std::chrono::milliseconds kConfigurationHead{40};

int screenshot(const DesktopFlags& f) {
    engine::TextRenderer text(f.fontDir);
    if (!text.ready()) std::fprintf(stderr, "cardgame: %s\n", text.error().c_str());
    SceneShotRequest req{f.scene, f.lang, f.width, f.height, f.fontDir, {}};
    SceneShot shot = shootScene(req, text);
    if (shot.status != SceneShot::Status::Ok) {
        std::fprintf(stderr, "cardgame: scene %s: %s\n", f.scene.c_str(), shot.error.c_str());
        return shot.status == SceneShot::Status::Unavailable ? 2 : 1;
    }
    if (!engine::saveBitmapPng(shot.image, f.screenshot)) {
        std::fprintf(stderr, "cardgame: cannot write %s\n", f.screenshot.c_str());
        return 1;
    }
    std::printf("%s: scene %s, %s, %dx%d\n", f.screenshot.c_str(), f.scene.c_str(), f.lang.c_str(), f.width,
                f.height);
    return 0;
}

ClientOptions clientOptions(const DesktopFlags& f, const std::vector<std::string>& overrides) {
    ClientOptions o = ClientOptions::desktop();
    if (!f.settingsFile.empty()) o.build = BuildSettings::load(f.settingsFile);
    o.build.applyOverrides(overrides);
    if (!f.configUrl.empty()) o.build._versionUrls[size_t(o.build._server)] = f.configUrl;
    if (f.direct) o.build.isDirect = true;
    o.pickFile = f.pickFile;
    if (!f.directUrl.empty()) o.build._serverUrls[size_t(o.build._server)] = f.directUrl;
    if (!f.dataDir.empty()) {
        std::filesystem::path d(f.dataDir);
        o.services.folders = engine::Folders(d / "data", d / "cache");
        o.services.folders.ensure();
        o.services.phone =
            std::make_unique<engine::DesktopPhoneBridge>((d / "data").string(), "cardgame", "1.0.0");
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc), flags, overrides;
    // --name=value arguments are build settings (BuildSettings::applyOverrides).
    for (auto& a : args)
        (a.starts_with("--") && a.find('=') != std::string::npos ? overrides : flags).push_back(a);
    auto parsed = parseDesktopFlags(flags);
    if (!parsed.flags) {
        std::fprintf(stderr, "cardgame: %s\n%s", parsed.error.c_str(), desktopUsage().c_str());
        return 64;
    }
    const DesktopFlags& f = *parsed.flags;
    if (f.help) {
        std::printf("%s", desktopUsage().c_str());
        return 0;
    }
    if (!f.screenshot.empty()) return screenshot(f);

    try {
        ClientOptions options = clientOptions(f, overrides);
        if (f.headless) {
            Client client(std::move(options));
            engine::runFrameLoop(client.engine());
            return 0;
        }
        if (!engine::displayAvailable()) {
            std::fprintf(stderr, "cardgame: no display available (run with --headless)\n");
            return kNoDisplay;
        }
        // The sound output is in place before the client starts its music.
        options.services.audio = std::make_unique<engine::MixerAudio>(options.services.assetDir);
        Client client(std::move(options));
        // Decision: the first frame runs before the window's renderer is made (about 100 ms of
        // graphics driver set-up), and the configuration's answer is awaited for at most
        // kConfigurationHead: the connection's prescribed wait, which starts with that answer,
        // then runs during the set-up instead of after it (the frame loop's first frame counts
        // the time since that first step, and the network steps read it too). The window shows
        // up that much later at worst; a slower answer is handled in the frames, as before.
        client.engine().step(0);
        const auto stepped = std::chrono::steady_clock::now();
        const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - stepped).count(); };
        const auto head = stepped + kConfigurationHead;
        while (!client.socketHandler().hasServerAddress() && std::chrono::steady_clock::now() < head) {
            client.engine().wakeup().waitUntil(head);
            client.engine().stepNetwork(since());
        }
        engine::DesktopOptions desktop;
        desktop.fontDir = f.fontDir;
        desktop.installAudio = false;
        desktop.automationFile = f.automation;
        engine::DesktopHost host(client.engine(), desktop);
        if (!host.ok()) {
            std::fprintf(stderr, "cardgame: %s\n", host.error().c_str());
            return kNoDisplay;
        }
        host.renderer().setPaintedCache(&client.engine().paintedCache());
        host.run({}, since());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cardgame: %s\n", e.what());
        return 1;
    }
}
