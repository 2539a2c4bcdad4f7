/*
 * Sets up the folders an application keeps its data in, and reads and writes whole files.
 * desktop() and temporary() choose the paths and create them through ensure(); safeJoin() turns a
 * name into a path below a folder, for readFile() or writeFileAtomic(). The last three report
 * failure through an empty optional or false.
 */
#include "engine/io/Files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/io/Log.h"

namespace fs = std::filesystem;

namespace engine {

Folders::Folders(fs::path persistent, fs::path cache)
    : persistent_(std::move(persistent)), cache_(std::move(cache)) {}

namespace {
// An unset, empty or relative variable is passed over for $HOME. Without HOME either, ".cache"
// becomes /tmp/.cache.
fs::path xdg(const char* var, const char* fallback) {
    if (const char* v = std::getenv(var); v && *v && fs::path(v).is_absolute()) return v;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / fallback;
}
}  // namespace

Folders Folders::desktop(const std::string& appName) {
    Folders f(xdg("XDG_DATA_HOME", ".local/share") / appName, xdg("XDG_CACHE_HOME", ".cache") / appName);
    f.ensure();
    return f;
}

Folders Folders::temporary(const std::string& prefix) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so it needs a writable copy that ends in a null.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        log().error("cannot make a temporary folder under " + fs::temp_directory_path().string());
        return {};
    }
    fs::path root(buf.data());
    Folders f(root / "data", root / "cache");
    // Only this field lets removeAll() delete anything; folders made in other ways leave it empty.
    f.temporaryRoot_ = root;
    f.ensure();
    return f;
}

bool Folders::ensure() const {
    std::error_code ec;
    if (!persistent_.empty()) fs::create_directories(persistent_, ec);
    if (ec) return false;
    if (!cache_.empty()) fs::create_directories(cache_, ec);
    return !ec;
}

void Folders::removeAll() {
    if (temporaryRoot_.empty()) return;
    std::error_code ec;
    fs::remove_all(temporaryRoot_, ec);
    temporaryRoot_.clear();
}

std::optional<fs::path> safeJoin(const fs::path& base, std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path rel(name);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    for (const auto& part : rel) {
        // Any ".." is refused, even one that would come back inside: names are names, not routes.
        if (part == "..") return std::nullopt;
    }
    // The check works on the text of the paths alone, so the file need not exist yet.
    fs::path joined = (base / rel).lexically_normal();
    fs::path inside = joined.lexically_relative(base.lexically_normal());
    // The folder itself is not a name inside it.
    if (inside.empty() || inside == "." || *inside.begin() == "..") return std::nullopt;
    return joined;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty string; only a file that cannot be opened gives nothing.
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool writeFileAtomic(const fs::path& path, std::string_view data) {
    // The temporary file sits beside the target because a rename cannot cross file systems.
    fs::path tmp = path;
    tmp += ".tmp-" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Flushing before the test brings out write errors, such as a full disk, while the old
        // file is still untouched.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
