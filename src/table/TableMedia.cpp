/*
 * Fetches the table's video and plays it, and plays recorded voice clips. DownloadVideo starts a
 * routine that saves the answer beside the final file, checks that it looks like a video and only
 * then renames it into place; playVideo later opens whatever file is there. PlayVoiceSFX gathers
 * the recordings named in the preferences and hands one to loadFile. The paths, the clip list and
 * the sound source live on the PlayUI, while the running download is held here.
 */
#include "table/TableMedia.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/audio/SoundSource.h"
#include "table/PlayUI.h"
#include "table/StreamVideo.h"
#include "table/TableLog.h"

namespace fs = std::filesystem;

namespace {
constexpr int kVoiceClipSlots = 10;

// A web page or an empty answer is what a broken video address sends instead of a video.
std::string notAVideo(const engine::WebResponse& r, const fs::path& file) {
    std::error_code ec;
    // A file whose size cannot be read counts as empty too.
    if (fs::file_size(file, ec) == 0 || ec) return "empty answer";
    for (const auto& [name, value] : r.headers) {
        // Header names may come in any case, so lower-case copies are compared and the message
        // keeps the value as sent. The unsigned char matters: tolower is undefined for negative
        // values.
        std::string n = name, v = value;
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (n == "content-type" && (v.starts_with("text/") || v.find("html") != std::string::npos))
            return "answer is " + value;
    }
    std::string start(64, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(start.data(), std::streamsize(start.size()));
    // The answer may be shorter than 64 bytes, so the buffer is cut to what was really read.
    start.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    // Leading blanks go first, so a page that starts with a line break before its "<" is still
    // caught. A start of nothing but blanks is erased whole.
    start.erase(0, first == std::string::npos ? start.size() : first);
    if (start.starts_with("<")) return "answer is a web page";
    return {};
}
}  // namespace

std::string TableMedia::videoPathIn(const std::string& persistentDataPath) {
    return (fs::path(persistentDataPath) / "Videos" / "MyVideo.mp4").string();
}

void TableMedia::DownloadVideo(const std::string& url) {
    // An earlier download is dropped first; otherwise two of them would write to the same
    // ".incoming" file.
    if (download_) engine::web().cancel(download_);
    if (downloadRoutine_) stopRoutine(downloadRoutine_);
    download_ = {};
    downloadRoutine_ = startRoutine(DownloadVideoRoutine(url));
}

// The address is taken by value because the routine goes on after the caller's string may be gone.
engine::Routine TableMedia::DownloadVideoRoutine(std::string url) {
    const fs::path data = engine::Engine::current()->folders().persistentDataPath();
    // The path is set before the download ends, so until the rename playVideo finds the previous
    // video there, if one exists.
    table_->videoPath = videoPathIn(data.string());
    std::error_code ec;
    fs::create_directories(fs::path(table_->videoPath).parent_path(), ec);
    // Kept in the same folder as the final file, so a simple rename finishes the job and a bad
    // answer leaves the old video untouched.
    const fs::path incoming = table_->videoPath + ".incoming";
    // NOTE: the operation is held by the member only: a shared pointer kept in the routine's own
    // frame across the wait was freed early by the compiler's coroutine lowering.
    download_ = engine::web().download(url, incoming);
    co_await engine::waitUntil([this] { return download_ && download_->done(); });
    const engine::WebResponse r = download_->response();
    // Both members are cleared once the answer is in hand, so the next DownloadVideo does not try
    // to cancel finished work.
    download_ = {};
    downloadRoutine_ = 0;
    // Only a successful answer has its content checked. A failed one gives its own error text or,
    // without one, its status, such as "status 404".
    std::string error = r.ok() ? notAVideo(r, incoming) : (r.error.empty() ? "status " + std::to_string(r.status) : r.error);
    if (error.empty()) {
        fs::rename(incoming, table_->videoPath, ec);
        if (ec) error = ec.message();
    }
    if (!error.empty()) {
        fs::remove(incoming, ec);
        tableLog("Error : " + error);
        co_return;
    }
    tableLog("videoPath: " + table_->videoPath);
}

void TableMedia::playVideo() {
    tableLog("playVideo " + table_->videoPath);
    std::error_code ec;
    if (table_->videoPath.empty() || !fs::exists(table_->videoPath, ec)) {
        tableLog("Something went wrong while buffer video");
        return;
    }
    // The template is made on first use and kept on the table for later plays.
    if (!table_->_playerPrefab) table_->_playerPrefab = StreamVideo::makeTemplate();
    engine::Node* parent = table_->node()->parent() ? table_->node()->parent() : table_->node();
    engine::Node* view = table_->_playerPrefab.instantiate(parent);
    if (!view) return;
    view->setAsLastSibling();
    if (auto* stream = view->getComponent<StreamVideo>()) stream->Init(table_->videoPath);
}

void TableMedia::PlayVoiceSFX(int kind) {
    // The list is rebuilt on every call, so clips recorded or deleted since the last one are taken
    // into account.
    table_->trackList.clear();
    const fs::path data = engine::Engine::current()->folders().persistentDataPath();
    engine::Preferences& prefs = engine::prefs();
    for (int n = 1; n <= kVoiceClipSlots; ++n) {
        const std::string key = "trackRecord_" + std::to_string(kind) + "_" + std::to_string(n);
        if (!prefs.hasKey(key)) continue;
        // The file name is the key plus the stored string: for kind 2, slot 3 and a stored "_a" it
        // is "trackRecord_2_3_a.wav".
        const std::string fileName = key + prefs.getString(key) + ".wav";
        // A stored string that leaves the data folder names no recording of ours.
        if (fileName.find('/') != std::string::npos || fileName.find("..") != std::string::npos) continue;
        std::error_code ec;
        if (fs::is_regular_file(data / fileName, ec)) table_->trackList.push_back("file://" + (data / fileName).string());
    }
    // The list is filled even with the sound off; only the playing is skipped.
    if (table_->trackList.empty() || !GS::Inst || !GS::Inst->isSound) return;
    const int pick = table_->random.Range(0, int(table_->trackList.size()) - 1);
    startRoutine(loadFile(table_->trackList[size_t(pick)]));
}

engine::Routine TableMedia::loadFile(std::string address) {
    const std::string path = address.starts_with("file://") ? address.substr(7) : address;
    co_await engine::nextFrame();  // the clip loads with its first play
    std::error_code ec;
    engine::SoundSource* voice = table_->voiceSFX;
    // Checked after the wait, since the file may have gone in the meantime.
    if (!voice || !fs::is_regular_file(path, ec)) co_return;
    voice->setClip(engine::SoundClip{address});
    voice->play();
}
