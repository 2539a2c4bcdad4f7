#include "engine/os/GLibLibrary.h"

#include <gio/gio.h>

#include "engine/io/Log.h"

namespace engine {

LazyLibrary& glibLibrary() {
    static LazyLibrary glib("GLib", {"libglib-2.0.so.0", "libgobject-2.0.so.0", "libgio-2.0.so.0"});
    return glib;
}

}  // namespace engine

using engine::glibLibrary;

CARDGAME_FORWARD(glibLibrary(), g_array_unref, (GArray* array), (array))
CARDGAME_FORWARD(glibLibrary(), g_error_free, (GError* error), (error))
CARDGAME_FORWARD(glibLibrary(), g_error_matches, (const GError* error, GQuark domain, gint code),
                 (error, domain, code))
CARDGAME_FORWARD(glibLibrary(), g_free, (gpointer mem), (mem))
CARDGAME_FORWARD(glibLibrary(), g_io_error_quark, (), ())
CARDGAME_FORWARD(glibLibrary(), g_list_free_full, (GList* list, GDestroyNotify free_func), (list, free_func))
CARDGAME_FORWARD(glibLibrary(), g_main_context_iteration, (GMainContext* context, gboolean may_block),
                 (context, may_block))
CARDGAME_FORWARD(glibLibrary(), g_markup_escape_text, (const gchar* text, gssize length), (text, length))
CARDGAME_FORWARD(glibLibrary(), g_object_class_find_property,
                 (GObjectClass* oclass, const gchar* property_name), (oclass, property_name))
CARDGAME_FORWARD(glibLibrary(), g_object_get_valist,
                 (GObject* object, const gchar* first_property_name, va_list var_args),
                 (object, first_property_name, var_args))
CARDGAME_FORWARD(glibLibrary(), g_object_set_valist,
                 (GObject* object, const gchar* first_property_name, va_list var_args),
                 (object, first_property_name, var_args))
CARDGAME_FORWARD(glibLibrary(), g_object_unref, (gpointer object), (object))
CARDGAME_FORWARD(glibLibrary(), g_signal_connect_data,
                 (gpointer instance, const gchar* detailed_signal, GCallback c_handler, gpointer data,
                  GClosureNotify destroy_data, GConnectFlags connect_flags),
                 (instance, detailed_signal, c_handler, data, destroy_data, connect_flags))
CARDGAME_FORWARD(glibLibrary(), g_signal_emit_valist,
                 (gpointer instance, guint signal_id, GQuark detail, va_list var_args),
                 (instance, signal_id, detail, var_args))
CARDGAME_FORWARD(glibLibrary(), g_signal_handlers_disconnect_matched,
                 (gpointer instance, GSignalMatchType mask, guint signal_id, GQuark detail, GClosure* closure,
                  gpointer func, gpointer data),
                 (instance, mask, signal_id, detail, closure, func, data))
CARDGAME_FORWARD(glibLibrary(), g_signal_parse_name,
                 (const gchar* detailed_signal, GType itype, guint* signal_id_p, GQuark* detail_p,
                  gboolean force_detail_quark),
                 (detailed_signal, itype, signal_id_p, detail_p, force_detail_quark))
CARDGAME_FORWARD(glibLibrary(), g_type_check_instance_cast, (GTypeInstance* instance, GType iface_type),
                 (instance, iface_type))
CARDGAME_FORWARD(glibLibrary(), g_value_get_object, (const GValue* value), (value))
CARDGAME_FORWARD(glibLibrary(), g_value_reset, (GValue* value), (value))
CARDGAME_FORWARD(glibLibrary(), g_value_unset, (GValue* value), (value))
CARDGAME_FORWARD(glibLibrary(), g_variant_builder_add_value, (GVariantBuilder* builder, GVariant* value),
                 (builder, value))
CARDGAME_FORWARD(glibLibrary(), g_variant_builder_end, (GVariantBuilder* builder), (builder))
CARDGAME_FORWARD(glibLibrary(), g_variant_builder_init, (GVariantBuilder* builder, const GVariantType* type),
                 (builder, type))
CARDGAME_FORWARD(glibLibrary(), g_variant_get_strv, (GVariant* value, gsize* length), (value, length))
CARDGAME_FORWARD(glibLibrary(), g_variant_lookup_value,
                 (GVariant* dictionary, const gchar* key, const GVariantType* expected_type),
                 (dictionary, key, expected_type))
CARDGAME_FORWARD(glibLibrary(), g_variant_new_parsed_va, (const gchar* format, va_list* app), (format, app))
CARDGAME_FORWARD(glibLibrary(), g_variant_type_checked_, (const gchar* type_string), (type_string))
CARDGAME_FORWARD(glibLibrary(), g_variant_unref, (GVariant* value), (value))

// The variadic ones, on their va_list forms.

CARDGAME_FORWARDER void g_object_set(gpointer object, const gchar* first_property_name, ...) {
    va_list args;
    va_start(args, first_property_name);
    g_object_set_valist(static_cast<GObject*>(object), first_property_name, args);
    va_end(args);
}

CARDGAME_FORWARDER void g_object_get(gpointer object, const gchar* first_property_name, ...) {
    va_list args;
    va_start(args, first_property_name);
    g_object_get_valist(static_cast<GObject*>(object), first_property_name, args);
    va_end(args);
}

CARDGAME_FORWARDER void g_signal_emit_by_name(gpointer instance, const gchar* detailed_signal, ...) {
    guint id = 0;
    GQuark detail = 0;
    if (!g_signal_parse_name(detailed_signal, G_TYPE_FROM_INSTANCE(instance), &id, &detail, TRUE)) {
        engine::log().warn(std::string("GLib: no signal ") + detailed_signal);
        return;
    }
    va_list args;
    va_start(args, detailed_signal);
    g_signal_emit_valist(instance, id, detail, args);
    va_end(args);
}

CARDGAME_FORWARDER void g_variant_builder_add_parsed(GVariantBuilder* builder, const gchar* format, ...) {
    va_list args;
    va_start(args, format);
    g_variant_builder_add_value(builder, g_variant_new_parsed_va(format, &args));
    va_end(args);
}
