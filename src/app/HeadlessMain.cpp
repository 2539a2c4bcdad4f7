// The headless client: the whole client without a window, on the real clock, around the same
// composition root as the desktop. Table events go to standard output, one line each; the log
// goes to standard error. With --bot it plays N games through the screens and exits 0.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Bot.h"
#include "app/MediaReport.h"
#include "app/Client.h"
#include "app/EventPrinter.h"
#include "app/HeadlessFlags.h"
#include "app/HeadlessStats.h"
#include "app/ObservedSocket.h"
#include "app/TransportTimer.h"
#include "economy/AdVideoPlayer.h"
#include "engine/FrameLoop.h"
#include "net/SocketHandler.h"
#include "net/socketio/SocketIOClient.h"

namespace {

// The handler does nothing but store the number, since little else is allowed inside a signal
// handler; the loop's stop function polls it.
std::atomic<int> gSignal{0};
extern "C" void onSignal(int s) { gSignal = s; }

// Toasts reach the terminal as event lines instead of the desktop's log.
class HeadlessPhoneBridge : public engine::DesktopPhoneBridge {
  public:
    using engine::DesktopPhoneBridge::DesktopPhoneBridge;
    // Empty until the printer exists; toasts shown before that are dropped.
    std::function<void(const std::string&)> onToast;
    void showToast(const std::string& text, int) override {
        if (onToast) onToast(text);
    }
    // Nothing to open without a display; the address is logged.
    void openUrl(const std::string& url) override { engine::log().info("open address (headless): " + url); }
};

int fatal(const std::string& why) {
    std::fprintf(stderr, "cardgame-headless: %s\n", why.c_str());
    return 1;
}

}  // namespace

// Exit codes: 64 for a bad command line, 1 for a failed run, an exception or an unwritable stats
// file, 0 otherwise. The locals below refer to one another, so their order matters: stats comes
// before the client and the printer before the bot, because destruction runs in reverse and the
// callbacks hold references to the earlier ones.
int main(int argc, char** argv) {
    // Taken before anything else, so the startup marks and the timeout include parsing and loading
    // the settings.
    const auto processStart = std::chrono::steady_clock::now();
    auto parsed = parseHeadlessFlags(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.flags) {
        std::fprintf(stderr, "cardgame-headless: %s\n%s", parsed.error.c_str(), headlessUsage().c_str());
        return 64;
    }
    const HeadlessFlags& f = *parsed.flags;
    if (f.help) {
        std::printf("%s", headlessUsage().c_str());
        return 0;
    }
    engine::log().setLevel(f.logLevel == "debug" ? engine::LogLevel::Debug : engine::LogLevel::Info);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Writing to a closed pipe or connection then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        ClientOptions o;
        o.build = BuildSettings::load(f.settingsFile.empty() ? BuildSettings::defaultPath() : f.settingsFile);
        const auto unused = o.build.applyOverrides(f.overrides);
        if (!unused.empty()) return fatal("unknown setting " + unused.front());
        // Set after the overrides, so --media wins over a --name=value for the same two settings.
        if (f.media) {
            o.build.isAgoraTesting = true;
            o.build.rtcTestSources = true;
        }
        // Read once the file and the overrides are in, so a URL from the command line replaces the
        // entry that the final `_server` selects.
        const size_t server = static_cast<size_t>(o.build._server);
        if (!f.configUrl.empty()) o.build._versionUrls[server] = f.configUrl;
        if (!f.directUrl.empty()) {
            o.build.isDirect = true;
            o.build._serverUrls[server] = f.directUrl;
        }
        std::filesystem::path dir = f.dataDir.empty() ? std::filesystem::path() : std::filesystem::path(f.dataDir);
        o.services.folders = dir.empty() ? engine::Folders::desktop("cardgame-headless")
                                         : engine::Folders(dir / "data", dir / "cache");
        o.services.folders.ensure();
        auto phone = std::make_unique<HeadlessPhoneBridge>(o.services.folders.persistentDataPath().string(),
                                                           "cardgame", "1.0.0");
        // Kept because ownership moves into the options on the next line, while the toast callback
        // can be set only after client and printer are built.
        HeadlessPhoneBridge* phoneView = phone.get();
        o.services.phone = std::move(phone);

        HeadlessStats stats(processStart);
        net::SocketIOOptions so;
        so.reconnectDelay = o.build.reconnectDelay;
        so.caFile = o.build.caFile;
        so.ownThread = false;  // the frame loop sleeps in the transport (TransportTimer)
        auto transport = std::make_unique<net::SocketIOClient>(so);
        // Moving the unique_ptr does not move the object, so this reference still names the same
        // transport when TransportTimer uses it below.
        net::SocketIOClient& transportView = *transport;
        auto observed = std::make_unique<ObservedSocket>(
            std::move(transport),
            [&stats](const std::string& en, const Json&) { stats.requestSent(en); });
        // May fire again after a reconnect; mark() keeps the first time.
        observed->onConnect = [&stats] { stats.mark("connect"); };
        o.socket = std::move(observed);

        o.notifications = f.notifications;
        // No window shows an advert's frames: it runs for its stated length without decoding,
        // so a run without --media never starts the media framework.
        if (!f.media)
            o.adPlayers = [](double statedSeconds) { return std::make_unique<FileCheckedPlayer>(statedSeconds); };
        Client client(std::move(o));
        stats.mark("client");
        if (f.background) client.engine().input().applicationFocus(false);
        EventPrinter printer(client, stdout);
        phoneView->onToast = [&printer](const std::string& text) { printer.toast(text); };
        // Added after the printer was built, because the printer subscribes to the same event and
        // this handler relies on its seat index.
        client.gs().OnSocketResponse.push_back([&](const Json& obj) { stats.eventHandled(obj, printer.mySeat()); });

        std::unique_ptr<MediaReport> media;
        if (f.media) media = std::make_unique<MediaReport>(client, printer, f.muteMediaAfter);

        std::unique_ptr<Bot> bot;
        if (f.bot) {
            BotOptions b;
            b.games = f.games;
            b.seats = f.seats;
            b.stake = f.stake;
            b.privateTable = f.privateTable;
            b.swipe = f.swipe;
            // Mixes the data folder with the process id, so bots started side by side on the same
            // folder still get different seeds.
            b.seed = static_cast<uint32_t>(std::hash<std::string>{}(dir.string()) ^ static_cast<uint32_t>(::getpid()));
            bot = std::make_unique<Bot>(client, b);
            bot->say = [&printer](const std::string& line) { printer.note(line); };
        }

        bool quitAsked = false;
        bool opened = false;
        std::string failure;
        engine::FrameLoopOptions loop;
        loop.maxFps = f.fps;
        loop.maxIdleSeconds = f.maxIdleSeconds;
        // Returning true ends the loop. A set `failure` turns into exit code 1 after the shutdown
        // below. The bot's outcome is examined before the timeout, so a bot found done in the very
        // frame the time runs out still counts as a success.
        loop.stop = [&] {
            stats.frameStarts();
            if (media) media->frame(stats.secondsSinceStart());
            if (!opened && client.socketHandler().isSocketConnected()) opened = true, stats.mark("open");
            if (bot && bot->outcome() == Bot::Outcome::Failed) {
                failure = "bot: " + bot->failure();
                return true;
            }
            if (bot && bot->outcome() == Bot::Outcome::Done) return true;
            // Counted from the process start and applied without a bot too. The message cuts the
            // limit to whole seconds: 2.5 reads "timed out after 2 s".
            if (f.timeoutSeconds > 0 && stats.secondsSinceStart() > f.timeoutSeconds) {
                failure = "timed out after " + std::to_string(static_cast<int>(f.timeoutSeconds)) + " s with " +
                          std::to_string(bot ? bot->gamesFinished() : 0) + " of " + std::to_string(f.games) +
                          " games finished";
                return true;
            }
            // The first signal asks the application to quit and still returns false, leaving the
            // end of the loop to the engine; `quitAsked` keeps later signals, and the shutdown
            // below, from asking again.
            if (gSignal != 0 && !quitAsked) {
                quitAsked = true;
                client.engine().input().applicationQuit();
            }
            return false;
        };
        {
            // The inner scope destroys the timer as soon as the loop returns. `loop.timer` points
            // at it, so `loop` must not be run again afterwards.
            TransportTimer timer(transportView, client.engine().wakeup(), [] { std::fflush(stdout); });
            loop.timer = &timer;
            engine::runFrameLoop(client.engine(), loop);
        }
        // However the run ended, the application quits as on a phone: the switches and the
        // preferences (the remembered sign-in) are saved and the link closes.
        if (!quitAsked) {
            // The loop has ended by now, so one frame is stepped by hand after the quit request.
            client.engine().input().applicationQuit();
            client.step(1.0 / 60.0);
        }
        // Has to come before the summary and the JSON, which both report the memory peak read
        // here.
        stats.finish();
        if (bot)
            printer.note("bot done games=" + std::to_string(bot->gamesFinished()) + " thrown=" +
                         std::to_string(bot->cardsThrown()) + " refused=" + std::to_string(bot->refusals()));
        printer.note(stats.summaryLine());
        // Written before `failure` is looked at, so a failed or timed-out run leaves its figures
        // too.
        if (!f.statsFile.empty() && !stats.writeJson(f.statsFile)) return fatal("cannot write " + f.statsFile);
        if (!failure.empty()) return fatal(failure);
        return 0;
    } catch (const std::exception& e) {
        return fatal(e.what());
    }
}
