/*
 * Stands in for playback by checking a file's first bytes and then counting time up to the stated
 * duration. A successful open() has to come before play(), which otherwise leaves step() with
 * nothing to do.
 */
#include "economy/AdVideoPlayer.h"

#include <array>
#include <cstring>
#include <fstream>

namespace {

// The container of a video file by its first bytes, or nullptr.
const char* containerOf(const std::array<unsigned char, 12>& head, std::streamsize n) {
    if (n >= 4 && head[0] == 0x1A && head[1] == 0x45 && head[2] == 0xDF && head[3] == 0xA3) return "matroska";
    if (n >= 8 && std::memcmp(&head[4], "ftyp", 4) == 0) return "mp4";
    if (n >= 4 && std::memcmp(&head[0], "OggS", 4) == 0) return "ogg";
    return nullptr;
}

}  // namespace

void FileCheckedPlayer::open(const std::filesystem::path& file, std::function<void(const std::string& error)> ready) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 12> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() == 0) return ready("cannot read " + file.filename().string());
    if (!containerOf(head, in.gcount())) return ready(file.filename().string() + " is not a video");
    if (duration_ <= 0) return ready("the video has no length");
    // Set before ready runs, so the callback may call play() at once.
    opened_ = true;
    ready("");
}

void FileCheckedPlayer::step(double realSeconds) {
    if (!playing_ || finished_) return;
    position_ += realSeconds;
    // The tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1.0.
    if (position_ + 1e-9 < duration_) return;
    position_ = duration_;
    finished_ = true;
    playing_ = false;
    // Runs last, so the handler already sees the final position and a stopped player.
    if (onFinished) onFinished();
}
