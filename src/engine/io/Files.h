#pragma once
// Data folders and safe names. The persistent folder keeps what must survive a restart
// (preferences, voice clips); the cache folder may be emptied by the system.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Folders {
  public:
    Folders() = default;
    Folders(std::filesystem::path persistent, std::filesystem::path cache);
    // $XDG_DATA_HOME/<app> (or ~/.local/share/<app>) and $XDG_CACHE_HOME/<app> (or ~/.cache/<app>).
    static Folders desktop(const std::string& appName);
    // A fresh folder under the system's temporary folder with "data" and "cache" inside;
    // removeAll() deletes it.
    static Folders temporary(const std::string& prefix = "cardgame");

    const std::filesystem::path& persistentDataPath() const { return persistent_; }
    const std::filesystem::path& temporaryCachePath() const { return cache_; }
    // Creates both folders when they are missing.
    bool ensure() const;
    // Deletes the folder made by temporary(); does nothing for other folders.
    void removeAll();

  private:
    std::filesystem::path persistent_, cache_, temporaryRoot_;
};

// base/name, or nothing when the name is empty, absolute, or would leave base ("..", "a/../..").
// Names may contain sub-folders ("clips/a.wav").
std::optional<std::filesystem::path> safeJoin(const std::filesystem::path& base, std::string_view name);

std::optional<std::string> readFile(const std::filesystem::path& path);
// Writes through a temporary file and a rename, so a reader never sees half a file.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view data);

}  // namespace engine
