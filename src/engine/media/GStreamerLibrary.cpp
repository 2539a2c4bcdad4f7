/*
 * Lets the media code call GStreamer under its usual C function names while the real libraries sit
 * behind one shared LazyLibrary object. Each CARDGAME_FORWARD entry names that object, a function,
 * its parameters and the arguments to pass on, so RtcCall.cpp or MediaDevices.cpp can write plain
 * gst_ calls. A C function cannot hand its own "..." on to another one, so the variadic functions
 * at the end are written out by hand. They collect the arguments in a va_list and do their work
 * through the forwarders above, so they reach GStreamer by the same path.
 */
#include "engine/media/GStreamerLibrary.h"

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include "engine/os/GLibLibrary.h"

namespace engine {

// Hands out the one library object that each entry below names. As a local static it is built at
// the first call, and only once even if several threads arrive together, so it does not depend on
// the order in which the globals of different source files are initialised.
LazyLibrary& gstreamerLibrary() {
    // The four library names match the GStreamer headers included above: core, app sink, SDP and
    // WebRTC. A function from a further GStreamer library needs that library's name here as well
    // as an entry of its own below. glibLibrary() is called while this object is being built, so
    // GLib's library object can be handed over with the names.
    static LazyLibrary gstreamer(
        "GStreamer",
        {"libgstreamer-1.0.so.0", "libgstapp-1.0.so.0", "libgstsdp-1.0.so.0", "libgstwebrtc-1.0.so.0"},
        {&glibLibrary()});
    return gstreamer;
}

}  // namespace engine

using engine::gstreamerLibrary;

// The two lists of an entry must agree: the first has types and names, the second the same names
// in the same order, and () twice means no parameters. Swapping the two GstElement pointers of
// gst_element_link in one list would still compile, yet link backwards. Some entries serve callers
// that never spell them out: cast macros such as GST_DEVICE() can reach the _get_type functions,
// and gst_sample_unref, gst_caps_unref and gst_promise_unref end in gst_mini_object_unref.
// Removing an entry because a search finds no direct call can therefore break the build.
CARDGAME_FORWARD(gstreamerLibrary(), gst_app_sink_get_type, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_app_sink_pull_preroll, (GstAppSink* appsink), (appsink))
CARDGAME_FORWARD(gstreamerLibrary(), gst_app_sink_pull_sample, (GstAppSink* appsink), (appsink))
CARDGAME_FORWARD(gstreamerLibrary(), gst_app_sink_set_callbacks,
                 (GstAppSink* appsink, GstAppSinkCallbacks* callbacks, gpointer user_data,
                  GDestroyNotify notify),
                 (appsink, callbacks, user_data, notify))
CARDGAME_FORWARD(gstreamerLibrary(), gst_bin_add, (GstBin* bin, GstElement* element), (bin, element))
CARDGAME_FORWARD(gstreamerLibrary(), gst_bin_get_by_name, (GstBin* bin, const gchar* name), (bin, name))
CARDGAME_FORWARD(gstreamerLibrary(), gst_bin_get_type, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_bin_iterate_recurse, (GstBin* bin), (bin))
CARDGAME_FORWARD(gstreamerLibrary(), gst_bin_new, (const gchar* name), (name))
CARDGAME_FORWARD(gstreamerLibrary(), gst_buffer_map,
                 (GstBuffer* buffer, GstMapInfo* info, GstMapFlags flags), (buffer, info, flags))
CARDGAME_FORWARD(gstreamerLibrary(), gst_buffer_unmap, (GstBuffer* buffer, GstMapInfo* info), (buffer, info))
CARDGAME_FORWARD(gstreamerLibrary(), gst_bus_pop, (GstBus* bus), (bus))
CARDGAME_FORWARD(gstreamerLibrary(), gst_caps_append_structure, (GstCaps* caps, GstStructure* structure),
                 (caps, structure))
CARDGAME_FORWARD(gstreamerLibrary(), gst_caps_get_structure, (const GstCaps* caps, guint index),
                 (caps, index))
CARDGAME_FORWARD(gstreamerLibrary(), gst_caps_new_empty, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_core_error_quark, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_device_create_element, (GstDevice* device, const gchar* name),
                 (device, name))
CARDGAME_FORWARD(gstreamerLibrary(), gst_device_get_device_class, (GstDevice* device), (device))
CARDGAME_FORWARD(gstreamerLibrary(), gst_device_get_display_name, (GstDevice* device), (device))
CARDGAME_FORWARD(gstreamerLibrary(), gst_device_get_properties, (GstDevice* device), (device))
CARDGAME_FORWARD(gstreamerLibrary(), gst_device_get_type, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_device_monitor_add_filter,
                 (GstDeviceMonitor* monitor, const gchar* classes, GstCaps* caps), (monitor, classes, caps))
CARDGAME_FORWARD(gstreamerLibrary(), gst_device_monitor_get_devices, (GstDeviceMonitor* monitor), (monitor))
CARDGAME_FORWARD(gstreamerLibrary(), gst_device_monitor_new, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_add_pad, (GstElement* element, GstPad* pad), (element, pad))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_factory_make, (const gchar* factoryname, const gchar* name),
                 (factoryname, name))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_get_bus, (GstElement* element), (element))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_get_factory, (GstElement* element), (element))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_get_static_pad, (GstElement* element, const gchar* name),
                 (element, name))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_get_type, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_iterate_sink_pads, (GstElement* element), (element))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_link, (GstElement* src, GstElement* dest), (src, dest))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_query_duration,
                 (GstElement* element, GstFormat format, gint64* duration), (element, format, duration))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_query_position,
                 (GstElement* element, GstFormat format, gint64* cur), (element, format, cur))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_seek_simple,
                 (GstElement* element, GstFormat format, GstSeekFlags seek_flags, gint64 seek_pos),
                 (element, format, seek_flags, seek_pos))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_set_state, (GstElement* element, GstState state),
                 (element, state))
CARDGAME_FORWARD(gstreamerLibrary(), gst_element_sync_state_with_parent, (GstElement* element), (element))
CARDGAME_FORWARD(gstreamerLibrary(), gst_filename_to_uri, (const gchar* filename, GError** error),
                 (filename, error))
CARDGAME_FORWARD(gstreamerLibrary(), gst_ghost_pad_new, (const gchar* name, GstPad* target), (name, target))
CARDGAME_FORWARD(gstreamerLibrary(), gst_init_check, (int* argc, char** argv[], GError** error),
                 (argc, argv, error))
CARDGAME_FORWARD(gstreamerLibrary(), gst_iterator_free, (GstIterator* it), (it))
CARDGAME_FORWARD(gstreamerLibrary(), gst_iterator_next, (GstIterator* it, GValue* elem), (it, elem))
CARDGAME_FORWARD(gstreamerLibrary(), gst_message_parse_error,
                 (GstMessage* message, GError** gerror, gchar** debug), (message, gerror, debug))
CARDGAME_FORWARD(gstreamerLibrary(), gst_mini_object_unref, (GstMiniObject* mini_object), (mini_object))
CARDGAME_FORWARD(gstreamerLibrary(), gst_object_get_parent, (GstObject* object), (object))
CARDGAME_FORWARD(gstreamerLibrary(), gst_object_unref, (gpointer object), (object))
CARDGAME_FORWARD(gstreamerLibrary(), gst_pad_add_probe,
                 (GstPad* pad, GstPadProbeType mask, GstPadProbeCallback callback, gpointer user_data,
                  GDestroyNotify destroy_data),
                 (pad, mask, callback, user_data, destroy_data))
CARDGAME_FORWARD(gstreamerLibrary(), gst_pad_get_current_caps, (GstPad* pad), (pad))
CARDGAME_FORWARD(gstreamerLibrary(), gst_pad_get_peer, (GstPad* pad), (pad))
CARDGAME_FORWARD(gstreamerLibrary(), gst_pad_get_type, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_pad_has_current_caps, (GstPad* pad), (pad))
CARDGAME_FORWARD(gstreamerLibrary(), gst_pad_link, (GstPad* srcpad, GstPad* sinkpad), (srcpad, sinkpad))
CARDGAME_FORWARD(gstreamerLibrary(), gst_pad_query_caps, (GstPad* pad, GstCaps* filter), (pad, filter))
CARDGAME_FORWARD(gstreamerLibrary(), gst_parse_bin_from_description,
                 (const gchar* bin_description, gboolean ghost_unlinked_pads, GError** err),
                 (bin_description, ghost_unlinked_pads, err))
CARDGAME_FORWARD(gstreamerLibrary(), gst_parse_launch, (const gchar* pipeline_description, GError** error),
                 (pipeline_description, error))
CARDGAME_FORWARD(gstreamerLibrary(), gst_pipeline_new, (const gchar* name), (name))
CARDGAME_FORWARD(gstreamerLibrary(), gst_promise_get_reply, (GstPromise* promise), (promise))
CARDGAME_FORWARD(gstreamerLibrary(), gst_promise_new, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_promise_wait, (GstPromise* promise), (promise))
CARDGAME_FORWARD(gstreamerLibrary(), gst_sample_get_buffer, (GstSample* sample), (sample))
CARDGAME_FORWARD(gstreamerLibrary(), gst_sample_get_caps, (GstSample* sample), (sample))
CARDGAME_FORWARD(gstreamerLibrary(), gst_sdp_message_as_text, (const GstSDPMessage* msg), (msg))
CARDGAME_FORWARD(gstreamerLibrary(), gst_sdp_message_free, (GstSDPMessage* msg), (msg))
CARDGAME_FORWARD(gstreamerLibrary(), gst_sdp_message_new_from_text, (const gchar* text, GstSDPMessage** msg),
                 (text, msg))
CARDGAME_FORWARD(gstreamerLibrary(), gst_stream_error_quark, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_structure_free, (GstStructure* structure), (structure))
CARDGAME_FORWARD(gstreamerLibrary(), gst_structure_get_int,
                 (const GstStructure* structure, const gchar* fieldname, gint* value),
                 (structure, fieldname, value))
CARDGAME_FORWARD(gstreamerLibrary(), gst_structure_get_string,
                 (const GstStructure* structure, const gchar* fieldname), (structure, fieldname))
CARDGAME_FORWARD(gstreamerLibrary(), gst_structure_get_valist,
                 (const GstStructure* structure, const char* first_fieldname, va_list args),
                 (structure, first_fieldname, args))
CARDGAME_FORWARD(gstreamerLibrary(), gst_structure_new_valist,
                 (const gchar* name, const gchar* firstfield, va_list varargs), (name, firstfield, varargs))
CARDGAME_FORWARD(gstreamerLibrary(), gst_version, (guint* major, guint* minor, guint* micro, guint* nano),
                 (major, minor, micro, nano))
CARDGAME_FORWARD(gstreamerLibrary(), gst_webrtc_session_description_free,
                 (GstWebRTCSessionDescription* desc), (desc))
CARDGAME_FORWARD(gstreamerLibrary(), gst_webrtc_session_description_get_type, (), ())
CARDGAME_FORWARD(gstreamerLibrary(), gst_webrtc_session_description_new,
                 (GstWebRTCSDPType type, GstSDPMessage* sdp), (type, sdp))

// The variadic ones: on their va_list form, or as the loop over the list that they are.

CARDGAME_FORWARDER GstCaps* gst_caps_new_simple(const char* media_type, const char* fieldname, ...) {
    // Builds caps with a single structure from a list of name, type and value, closed by a null
    // name. For example ("video/x-raw", "width", G_TYPE_INT, 640, nullptr) gives the caps
    // video/x-raw with width 640. The caller owns the result.
    va_list args;
    va_start(args, fieldname);
    // The first field name travels as a parameter of its own, because the va_list starts only
    // after it.
    GstStructure* structure = gst_structure_new_valist(media_type, fieldname, args);
    va_end(args);
    // A list that makes no structure gives null caps; the check stands before gst_caps_new_empty
    // so that no empty caps are left over on this path.
    if (!structure) return nullptr;
    GstCaps* caps = gst_caps_new_empty();
    // The caps take ownership of the structure here, so it must not be freed afterwards.
    gst_caps_append_structure(caps, structure);
    return caps;
}

// Reads several fields at once: the list holds name, type and the address for the value, closed by
// a null name. RtcCall.cpp takes the "offer" and "answer" out of a promise's reply this way.
CARDGAME_FORWARDER gboolean gst_structure_get(const GstStructure* structure, const char* first_fieldname,
                                              ...) {
    va_list args;
    va_start(args, first_fieldname);
    // The result is TRUE only if each named field was there with the type asked for. A boxed
    // value, such as a session description, comes out as a copy that the caller frees.
    const gboolean all = gst_structure_get_valist(structure, first_fieldname, args);
    va_end(args);
    return all;
}

// Adds elements to the bin until it meets a null, so the list must end in one. A null element_1
// adds nothing.
CARDGAME_FORWARDER void gst_bin_add_many(GstBin* bin, GstElement* element_1, ...) {
    va_list args;
    va_start(args, element_1);
    // The next argument is read only after the current element was added. Without the closing
    // null, va_arg would run past the arguments given, which is undefined.
    for (GstElement* e = element_1; e; e = va_arg(args, GstElement*)) gst_bin_add(bin, e);
    va_end(args);
}

// Links a chain of elements pairwise: A, B, C, null links A to B, then B to C. It stops at the
// first link that fails and leaves the links made before it in place.
CARDGAME_FORWARDER gboolean gst_element_link_many(GstElement* element_1, GstElement* element_2, ...) {
    va_list args;
    va_start(args, element_2);
    gboolean linked = TRUE;
    // After a failed link the step still reads one more argument before the condition ends the
    // loop. That read stays within the list, since the element just tried was not the closing
    // null. A null element_2 skips the loop and returns TRUE.
    for (GstElement* to = element_2; to && linked; to = va_arg(args, GstElement*)) {
        linked = gst_element_link(element_1, to);
        // The element just linked becomes the source of the next link.
        element_1 = to;
    }
    va_end(args);
    return linked;
}
