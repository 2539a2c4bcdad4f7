/*
 * Turns a request for a profile picture into one file path, handed to the caller's callback. pick
 * only starts a source, trying the fixed file first, then the camera, the portal and zenity. poll,
 * connected to the engine's update signal, moves the started source forward and ends in
 * Impl::answer. An empty path stands for both a cancelled and a failed request. The `open` flag
 * spans the time from pick to answer, so one request runs at a time.
 */
#include "profile/PicturePicker.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef CARDGAME_HAVE_LIBPORTAL
#include <libportal/portal.h>

#include "profile/PortalLibrary.h"
#endif

#include <chrono>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/io/Files.h"
#include "engine/io/PngEncode.h"

extern char** environ;

namespace {
constexpr const char* kTitle = "Select Profile Image";
constexpr int kCameraWarmupFrames = 10;

std::string fileFromUri(const std::string& uri) {
    if (uri.rfind("file://", 0) != 0) return {};
    std::string out;
    for (std::size_t i = 7; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    return out;
}
}  // namespace

struct PicturePicker::Impl {
    Done done;
    bool open = false;
    // zenity
    pid_t child = -1;
    int pipe = -1;
    std::string output;
    // camera
    std::unique_ptr<engine::CameraStream> camera;
    // Polls since the camera started; pick sets it back to 0 for each camera request.
    int cameraFrames = 0;
    // fixed file
    bool fixedPending = false;
#ifdef CARDGAME_HAVE_LIBPORTAL
    // Created by the first portal request and kept for later ones; the destructor releases it.
    XdpPortal* portal = nullptr;
    bool portalAnswered = false;
    std::string portalPath;
    bool portalFailed = false;
#endif
    engine::Signal<double>::Id updateSlot = 0;

    // The request is closed before the callback runs, so busy() is already false inside it.
    // Emptying `done` lets the callback run once per request.
    void answer(const std::string& path) {
        open = false;
        Done d = std::move(done);
        done = nullptr;
        if (d) d(path);
    }

    // Starts zenity with its standard output on a pipe. The parent closes its own copy of the
    // write end, since read in pollZenity reports the end of the output only when no writer is
    // left.
    bool startZenity() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        const char* argv[] = {"zenity", "--file-selection", "--title", kTitle,
                              "--file-filter", "Images | *.png *.PNG *.jpg *.jpeg *.JPG", nullptr};
        const int rc = posix_spawnp(&child, "zenity", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            child = -1;
            return false;
        }
        // Non-blocking, so a poll with nothing to read returns at once instead of stopping the
        // frame.
        pipe = fds[0];
        ::fcntl(pipe, F_SETFL, O_NONBLOCK);
        return true;
    }

    // Collects output over as many frames as the player needs. The end of the pipe means the
    // choice is made; the child is then reaped and its path answered.
    void pollZenity() {
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(pipe, buf, sizeof buf);
            if (n > 0) {
                output.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0) break;  // the chooser closed its end
            return;             // nothing yet
        }
        ::close(pipe);
        pipe = -1;
        int status = 0;
        ::waitpid(child, &status, 0);
        child = -1;
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
        // Only a normal exit with status 0 counts as a choice; a cancelled or killed chooser
        // answers "".
        std::string path = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
        output.clear();
        answer(path);
    }

    // Ends a chooser that is still running and waits for it, so no zombie process stays behind.
    // The callback is not called.
    void stopZenity() {
        if (child > 0) {
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
        if (pipe >= 0) ::close(pipe);
        child = -1;
        pipe = -1;
    }

#ifdef CARDGAME_HAVE_LIBPORTAL
    // GLib calls this from the loop in pollPortal. It only records the outcome in the Impl;
    // pollPortal gives the answer or starts zenity.
    static void onPortalAnswer(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GError* error = nullptr;
        GVariant* ret = xdp_portal_open_file_finish(XDP_PORTAL(source), result, &error);
        self->portalAnswered = true;
        if (!ret) {
            // Cancelled by the player, or no portal on this desktop: the second falls back to zenity.
            self->portalFailed = !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            return;
        }
        if (GVariant* list = g_variant_lookup_value(ret, "uris", G_VARIANT_TYPE_STRING_ARRAY)) {
            const gchar** uris = g_variant_get_strv(list, nullptr);
            if (uris && uris[0]) self->portalPath = fileFromUri(uris[0]);
            // g_variant_get_strv allocates the array but not its strings, so only the array is
            // freed, after the path has been copied.
            g_free(uris);
            g_variant_unref(list);
        }
        g_variant_unref(ret);
    }

    bool startPortal() {
        // No session bus, no portal: then GLib and libportal stay unloaded.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !portalLibrary().load()) return false;
        if (!portal) portal = xdp_portal_new();
        if (!portal) return false;
        portalAnswered = false;
        portalFailed = false;
        portalPath.clear();
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        g_variant_builder_add_parsed(&filters, "('Images', [(1, 'image/png'), (1, 'image/jpeg')])");
        xdp_portal_open_file(portal, nullptr, kTitle, g_variant_builder_end(&filters), nullptr, nullptr,
                             XDP_OPEN_FILE_FLAG_NONE, nullptr, onPortalAnswer, this);
        return true;
    }

    // Returns true while the portal request is still open.
    bool pollPortal() {
        // Runs the waiting GLib events without blocking; onPortalAnswer is called in here.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (!portalAnswered) return true;
        portalAnswered = false;
        if (portalFailed) {
            // With zenity started, the request stays open although the portal part is over, and
            // poll goes on with the child process.
            if (!startZenity()) answer("");
            return false;
        }
        answer(portalPath);
        return false;
    }
    bool portalOpen = false;
#endif
};

PicturePicker::PicturePicker(engine::Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->updateSlot = engine_.onUpdate.connect([this](double) { poll(); });
}

// The update slot captures `this`, so it is disconnected before the state it polls goes away.
PicturePicker::~PicturePicker() {
    engine_.onUpdate.disconnect(impl_->updateSlot);
    impl_->stopZenity();
#ifdef CARDGAME_HAVE_LIBPORTAL
    if (impl_->portal) g_object_unref(impl_->portal);
#endif
}

bool PicturePicker::busy() const {
    return impl_->open;
}

void PicturePicker::pick(const std::string& source, Done done) {
    if (impl_->open) {
        if (done) done("");
        return;
    }
    impl_->open = true;
    impl_->done = std::move(done);
    // A fixed file wins over either source. It is answered from poll, so the callback runs after
    // pick has returned, not inside it.
    if (!fixedFile_.empty()) {
        impl_->fixedPending = true;
        return;
    }
    if (source == "camera") {
        auto devices = engine_.cameras().devices();
        if (!devices.empty())
            impl_->camera = engine_.cameras().open(devices.front().name, 640, 480, 30);
        // Covers both an empty device list and a camera that did not open.
        if (!impl_->camera) {
            engine::log().warn("no camera to take a picture with");
            impl_->answer("");
            return;
        }
        impl_->camera->play();
        impl_->cameraFrames = 0;
        return;
    }
#ifdef CARDGAME_HAVE_LIBPORTAL
    if (impl_->startPortal()) {
        impl_->portalOpen = true;
        return;
    }
#endif
    if (!impl_->startZenity()) {
        engine::log().warn("no file chooser on this desktop (xdg-desktop-portal or zenity)");
        impl_->answer("");
    }
}

void PicturePicker::poll() {
    Impl& i = *impl_;
    if (!i.open) return;
    if (i.fixedPending) {
        i.fixedPending = false;
        i.answer(fixedFile_);
        return;
    }
    if (i.camera) {
        // Nine polls pass without a picture; the tenth takes the frame.
        if (++i.cameraFrames < kCameraWarmupFrames) return;
        engine::SpriteRef frame = i.camera->picture();
        std::string path;
        if (frame && frame->source() == engine::Sprite::Source::Pixels && frame->size().x > 0) {
            auto png = engine::encodePng(static_cast<int>(frame->size().x), static_cast<int>(frame->size().y),
                                         frame->bytes());
            const auto file = engine_.folders().temporaryCachePath() / "camera.png";
            if (png && engine::writeFileAtomic(file, *png)) path = file.string();
        }
        i.camera->stop();
        i.camera.reset();
        i.answer(path);
        return;
    }
#ifdef CARDGAME_HAVE_LIBPORTAL
    if (i.portalOpen) {
        i.portalOpen = i.pollPortal();
        // Goes on only when the portal has just handed over to zenity: the request is still open
        // and a child runs.
        if (i.portalOpen || !i.open || i.child < 0) return;
    }
#endif
    if (i.child > 0) i.pollZenity();
}
