/*
 * Carries out the phone's requests on a desktop, mostly through hooks that others may install.
 * Each hook is tested at every call, so it can be set after the bridge is made; without one the
 * bridge falls back to its log, its own string or a launched process.
 */
#include "engine/os/PhoneBridge.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/io/Files.h"
#include "engine/io/Log.h"

extern char** environ;

namespace engine {

DesktopPhoneBridge::DesktopPhoneBridge(std::string dataFolder, std::string productName, std::string version)
    : dataFolder_(std::move(dataFolder)), product_(std::move(productName)), version_(std::move(version)) {}

void DesktopPhoneBridge::showToast(const std::string& text, int durationCode) {
    log().info("toast (" + std::string(durationCode == 1 ? "long" : "short") + "): " + text);
    if (toastShower) toastShower(text, durationCode);
}

// Reading and writing have separate hooks, to be installed together: with a setter alone,
// clipboard() would return clip_, which is then not written.
void DesktopPhoneBridge::setClipboard(const std::string& text) {
    if (clipboardSetter)
        clipboardSetter(text);
    else
        clip_ = text;
}

std::string DesktopPhoneBridge::clipboard() {
    return clipboardGetter ? clipboardGetter() : clip_;
}

void DesktopPhoneBridge::share(const std::string& subject, const std::string& text,
                               const std::string& filePath) {
    log().info("share: subject \"" + subject + "\", text \"" + text + "\", file \"" + filePath + "\"");
}

void DesktopPhoneBridge::openUrl(const std::string& url) {
    // Only web and mail addresses (a "file:" or "-option" could make xdg-open do other things).
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0 && url.rfind("mailto:", 0) != 0) {
        log().warn("openUrl: refused " + url);
        return;
    }
    if (opener) {
        opener(url);
        return;
    }
    // No shell is involved: the address is one argument.
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        log().warn("openUrl: xdg-open is not available; address: " + url);
        return;
    }
    // xdg-open returns at once; reap it so that no zombie is left.
    int status = 0;
    waitpid(pid, &status, 0);
}

void DesktopPhoneBridge::vibrate() {
    log().info("vibrate");
}

std::string DesktopPhoneBridge::deviceId() {
    if (!deviceId_.empty()) return deviceId_;
    std::filesystem::path file = std::filesystem::path(dataFolder_) / "device-id";
    // Only an id of exactly 32 characters is taken over; a missing, shortened or longer file (one
    // more newline is enough) leads to a new id.
    if (auto stored = readFile(file); stored && stored->size() == 32) return deviceId_ = *stored;
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += hex[rd() % 16];
    // Without a data folder, or when the write fails, the id lives in deviceId_ alone and lasts as
    // long as this object.
    if (!dataFolder_.empty() && !writeFileAtomic(file, id)) log().warn("cannot store the device id");
    return deviceId_ = id;
}

}  // namespace engine
