/*
 * Shows messages through libnotify and passes a click back with the message it belongs to. show()
 * initialises the library on first use and keeps a record for each notification on screen. pump()
 * runs GLib's main context, from which clicked() and closed() are called, so neither fires unless
 * pump() keeps being called. The record and its notification reference are released in closed()
 * or, for those still showing, in the destructor.
 */
#include "media/DesktopNotifier.h"

#include <libnotify/notify.h>

#include <vector>

#include "engine/io/Log.h"
#include "media/NotifyLibrary.h"

struct DesktopNotifier::Impl {
    std::string appName;
    bool ready = false;
    struct Shown {
        DesktopNotifier* owner;
        NotifyNotification* notification;
        Json message;
    };
    // Notifications on screen; each one's record lives until the service closes it.
    std::vector<std::unique_ptr<Shown>> shown;

    static void clicked(NotifyNotification*, char*, gpointer data) {
        auto* s = static_cast<Shown*>(data);
        if (s->owner->onClick) s->owner->onClick(s->message);
    }
    static void closed(NotifyNotification* n, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        // Drops the reference and the record together; the click data points into that record.
        std::erase_if(impl->shown, [n](const std::unique_ptr<Shown>& s) {
            if (s->notification != n) return false;
            g_object_unref(s->notification);
            return true;
        });
    }
};

DesktopNotifier::DesktopNotifier(std::string appName) : impl_(std::make_unique<Impl>()) {
    impl_->appName = std::move(appName);
}

DesktopNotifier::~DesktopNotifier() {
    for (auto& s : impl_->shown) {
        // The closed handler carries the Impl pointer, so it is disconnected before Impl is freed;
        // the notification itself may outlive this reference.
        g_signal_handlers_disconnect_by_data(s->notification, impl_.get());
        g_object_unref(s->notification);
    }
    if (impl_->ready) notify_uninit();
}

bool DesktopNotifier::show(const std::string& title, const std::string& body, const Json& message) {
    // After a failure ready stays false, so the next call tries again.
    if (!impl_->ready) impl_->ready = notifyLibrary().load() && notify_init(impl_->appName.c_str());
    if (!impl_->ready) return false;
    // The texts come from the push service: shown as text, never as the service's markup.
    gchar* safeTitle = g_markup_escape_text(title.c_str(), -1);
    gchar* safeBody = g_markup_escape_text(body.c_str(), -1);
    NotifyNotification* n = notify_notification_new(safeTitle, safeBody, nullptr);
    g_free(safeTitle);
    g_free(safeBody);
    // Allocated on its own because the action keeps a raw pointer to it; the address stays the
    // same when it moves into the vector and when the vector grows.
    auto shown = std::make_unique<Impl::Shown>(Impl::Shown{this, n, message});
    notify_notification_add_action(n, "default", "Open", Impl::clicked, shown.get(), nullptr);
    g_signal_connect(n, "closed", G_CALLBACK(Impl::closed), impl_.get());
    GError* error = nullptr;
    if (!notify_notification_show(n, &error)) {
        engine::log().info(std::string("notifications: not shown: ") + (error ? error->message : "no service"));
        if (error) g_error_free(error);
        // Nothing was added to shown on this path, so the reference is dropped here and the record
        // goes with its unique_ptr.
        g_object_unref(n);
        return false;
    }
    impl_->shown.push_back(std::move(shown));
    return true;
}

// FALSE makes each iteration return at once when no event is ready, so the loop drains what is due
// and never waits for more.
void DesktopNotifier::pump() {
    // Before the first notice (or another first use) GLib is not loaded and this returns at once.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}
