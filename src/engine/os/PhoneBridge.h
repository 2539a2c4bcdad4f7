#pragma once
// The bridge to the phone's operating system. The desktop implementation prints or uses the
// desktop's tools; the recording one keeps every call for tests.

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine {

enum class ToastDuration { Short = 0, Long = 1 };

class PhoneBridge {
  public:
    virtual ~PhoneBridge() = default;
    // durationCode: 0 short, 1 long (the phone's own codes).
    virtual void showToast(const std::string& text, int durationCode) = 0;
    virtual void setClipboard(const std::string& text) = 0;
    virtual std::string clipboard() = 0;
    virtual void share(const std::string& subject, const std::string& text, const std::string& filePath) = 0;
    // Whether the system has a share sheet; without one a screen copies what it would share.
    virtual bool hasShareSheet() const { return true; }
    virtual void openUrl(const std::string& url) = 0;
    virtual void vibrate() = 0;
    virtual bool hasPermission(const std::string& permission) = 0;
    // Asks the system; the answer shows in hasPermission() later (the phone asks the player).
    virtual void requestPermission(const std::string& permission) = 0;
    virtual std::string deviceId() = 0;
    virtual std::string appVersion() = 0;
    virtual std::string productName() = 0;
};

// The desktop: toasts, shares and vibrations go to the log; web and mail addresses open with
// xdg-open (others are refused);
// permissions are granted; the clipboard uses the window's clipboard when a renderer installed
// one, else a process-local one; the device id is made once and kept in the data folder.
class DesktopPhoneBridge : public PhoneBridge {
  public:
    DesktopPhoneBridge(std::string dataFolder, std::string productName, std::string version);
    void showToast(const std::string& text, int durationCode) override;
    void setClipboard(const std::string& text) override;
    std::string clipboard() override;
    void share(const std::string& subject, const std::string& text, const std::string& filePath) override;
    bool hasShareSheet() const override { return false; }
    void openUrl(const std::string& url) override;
    void vibrate() override;
    bool hasPermission(const std::string&) override { return true; }
    void requestPermission(const std::string&) override {}
    std::string deviceId() override;
    std::string appVersion() override { return version_; }
    std::string productName() override { return product_; }

    // Installed by the renderer once a window exists: toasts drawn in the scene (durationCode 1 is
    // long), and SDL's clipboard.
    std::function<void(const std::string& text, int durationCode)> toastShower;
    std::function<void(const std::string&)> clipboardSetter;
    std::function<std::string()> clipboardGetter;
    // Replaces running xdg-open (the default runs it without a shell).
    std::function<void(const std::string&)> opener;

  private:
    std::string dataFolder_, product_, version_, deviceId_, clip_;
};

// Records every call; permissions are granted when requested unless told otherwise.
class RecordingPhoneBridge : public PhoneBridge {
  public:
    struct Toast {
        std::string text;
        int durationCode;
    };
    struct Share {
        std::string subject, text, filePath;
    };

    void showToast(const std::string& text, int durationCode) override {
        toasts.push_back({text, durationCode});
    }
    void setClipboard(const std::string& text) override { clipboardText = text; }
    std::string clipboard() override { return clipboardText; }
    void share(const std::string& subject, const std::string& text, const std::string& filePath) override {
        shares.push_back({subject, text, filePath});
    }
    bool hasShareSheet() const override { return shareSheet; }
    void openUrl(const std::string& url) override { openedUrls.push_back(url); }
    void vibrate() override { ++vibrations; }
    bool hasPermission(const std::string& p) override { return granted.count(p) != 0; }
    void requestPermission(const std::string& p) override {
        requested.push_back(p);
        if (grantOnRequest) granted.insert(p);
    }
    std::string deviceId() override { return deviceIdValue; }
    std::string appVersion() override { return appVersionValue; }
    std::string productName() override { return productNameValue; }

    std::vector<Toast> toasts;
    std::vector<Share> shares;
    std::vector<std::string> openedUrls;
    std::vector<std::string> requested;
    std::set<std::string> granted;
    std::string clipboardText;
    int vibrations = 0;
    bool grantOnRequest = true;
    bool shareSheet = true;  // false: behaves as a desktop without one
    std::string deviceIdValue = "test-device-0001";
    std::string appVersionValue = "1.0.0";
    std::string productNameValue = "Cardgame";
};

}  // namespace engine
