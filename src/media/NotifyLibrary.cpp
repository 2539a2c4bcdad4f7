/*
 * Binds a few libnotify functions to one lazily loaded library object, which each forwarder below
 * reaches through notifyLibrary().
 */
#include "media/NotifyLibrary.h"

#include <libnotify/notify.h>

#include "engine/os/GLibLibrary.h"

engine::LazyLibrary& notifyLibrary() {
    // A function-local static is built on the first call, so glibLibrary() is asked for only then
    // and the order of static initialisers in different source files does not matter.
    static engine::LazyLibrary notify("libnotify", {"libnotify.so.4"}, {&engine::glibLibrary()});
    return notify;
}

CARDGAME_FORWARD(notifyLibrary(), notify_init, (const char* app_name), (app_name))
CARDGAME_FORWARD(notifyLibrary(), notify_uninit, (), ())
CARDGAME_FORWARD(notifyLibrary(), notify_notification_new,
                 (const char* summary, const char* body, const char* icon), (summary, body, icon))
CARDGAME_FORWARD(notifyLibrary(), notify_notification_add_action,
                 (NotifyNotification* notification, const char* action, const char* label,
                  NotifyActionCallback callback, gpointer user_data, GFreeFunc free_func),
                 (notification, action, label, callback, user_data, free_func))
CARDGAME_FORWARD(notifyLibrary(), notify_notification_show,
                 (NotifyNotification* notification, GError** error), (notification, error))
