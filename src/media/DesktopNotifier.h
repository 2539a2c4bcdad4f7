#pragma once
// Desktop notifications through the freedesktop notification service (libnotify on the session
// bus). A click on a notification reports the message it showed; the GLib callbacks run on the
// main thread from pump(), called once a frame.
#include <functional>
#include <memory>
#include <string>

#include "net/Json.h"

class DesktopNotifier {
  public:
    explicit DesktopNotifier(std::string appName);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Shows a notification; false when no notification service answers (the caller keeps the
    // message for the game).
    bool show(const std::string& title, const std::string& body, const Json& message);
    // Runs the notification callbacks that are due (main thread).
    void pump();

    std::function<void(const Json& message)> onClick;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
