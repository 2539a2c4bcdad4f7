/*
 * Plays a video file once in an overlay and deletes the file on closing. Init records the path and
 * the file's identity and starts PlayVideo, which prepares the player, waits if needed and shows
 * the picture. The close button and a playback error both end in onClose, which stops playback,
 * removes the file if it is still the same one and destroys the node shortly after.
 */
#include "table/StreamVideo.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/audio/SoundSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "table/TableLog.h"

namespace {
constexpr float kPictureWidth = 960, kPictureHeight = 540;
constexpr double kPrepareWaitSeconds = 1.0;
constexpr double kRemoveDelaySeconds = 0.5;
constexpr double kPrepareLimitSeconds = 5;  // a local file that takes longer is broken

// The file's identity on disk (its inode), so a replaced file is told from the one played.
std::uintmax_t fileIdOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? std::uintmax_t(st.st_ino) : 0;
}
}  // namespace

engine::Template<> StreamVideo::makeTemplate() {
    return engine::Template<>([](engine::Node* parent) {
        engine::Node* root = ui::node(parent, "StreamVideo", {0, 0, 0}, ui::kCanvasSize);
        ui::backdrop(root, "Dim", "", engine::Color{0, 0, 0, 0.85f});
        engine::Image* picture = ui::image(root, "Picture", "", {0, 0, 0}, {kPictureWidth, kPictureHeight},
                                           engine::Color::white());
        auto* view = root->addComponent<StreamVideo>();
        view->image = picture;
        ui::button(root, "closeBtn", "", {kPictureWidth / 2 + 10, kPictureHeight / 2 + 10, 0}, {64, 64},
                   [view] { view->onClose(); });
        return root;
    });
}

void StreamVideo::Init(const std::string& path) {
    videoPath = path;
    // Taken before playback starts, so onClose can tell whether the path still leads to this file.
    fileId_ = fileIdOf(path);
    startRoutine(PlayVideo());
}

engine::Routine StreamVideo::PlayVideo() {
    videoPlayer = node()->addComponent<engine::VideoPlayer>();
    audioSource = node()->addComponent<engine::SoundSource>();
    audioSource->stop();
    videoPlayer->setUrl(videoPath);
    videoPlayer->setAudioSource(audioSource);
    videoPlayer->setPrepareTimeout(kPrepareLimitSeconds);
    // Connected before prepare, so a failure during preparation is caught too.
    videoPlayer->errorReceived.connect([this](const std::string& why) {
        tableLog("table video cannot play: " + why);
        onClose();
    });
    videoPlayer->prepare();
    // Waits a single second at most and then goes on, prepared or not.
    if (!videoPlayer->isPrepared()) co_await engine::waitRealtime(kPrepareWaitSeconds);
    // The close button or an error may have ended the view during the wait.
    if (closing_) co_return;
    image->setSprite(videoPlayer->picture());
    fitPicture();
    videoPlayer->play();
}

void StreamVideo::update(double) {
    // The video's size may become known only after playback starts, so the fit is repeated on
    // every update.
    if (videoPlayer && image->sprite()) fitPicture();
}

void StreamVideo::fitPicture() {
    const int w = videoPlayer->width(), h = videoPlayer->height();
    if (w <= 0 || h <= 0) return;
    // The smaller ratio keeps the whole picture inside the frame: 1920x1080 scales by 0.5 to
    // 960x540, and 640x640 by 0.84375 to 540x540.
    const float scale = std::min(kPictureWidth / float(w), kPictureHeight / float(h));
    image->node()->setSize({float(w) * scale, float(h) * scale});
}

void StreamVideo::onClose() {
    if (closing_) return;
    closing_ = true;
    if (videoPlayer) videoPlayer->stop();
    std::error_code ec;
    if (!videoPath.empty() && std::filesystem::exists(videoPath, ec)) {
        // A download may have put a new file at the same path; a different inode means it must be
        // kept.
        if (fileIdOf(videoPath) == fileId_)
            std::filesystem::remove(videoPath, ec);
        else
            tableLog("table video replaced by a newer download; kept");
    }
    // Real time is used so that the removal does not depend on the game clock.
    invoke("remove", kRemoveDelaySeconds, [this] { node()->destroy(); }, engine::TimeKind::Real);
}
