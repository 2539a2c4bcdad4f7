/*
 * Forwards the libportal calls of the picture picker to a library that is opened at run time, with
 * GLib named as the library it depends on.
 */
#include "profile/PortalLibrary.h"

#include <libportal/portal.h>

#include "engine/os/GLibLibrary.h"

engine::LazyLibrary& portalLibrary() {
    static engine::LazyLibrary portal("libportal", {"libportal.so.1"}, {&engine::glibLibrary()});
    return portal;
}

// Each forwarder repeats the signature from the libportal header, then the arguments to pass on.
// Another libportal call in PicturePicker needs its own line here.
CARDGAME_FORWARD(portalLibrary(), xdp_portal_get_type, (), ())
CARDGAME_FORWARD(portalLibrary(), xdp_portal_new, (), ())
CARDGAME_FORWARD(portalLibrary(), xdp_portal_open_file,
                 (XdpPortal* portal, XdpParent* parent, const char* title, GVariant* filters,
                  GVariant* current_filter, GVariant* choices, XdpOpenFileFlags flags,
                  GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data),
                 (portal, parent, title, filters, current_filter, choices, flags, cancellable, callback,
                  data))
CARDGAME_FORWARD(portalLibrary(), xdp_portal_open_file_finish,
                 (XdpPortal* portal, GAsyncResult* result, GError** error), (portal, result, error))
