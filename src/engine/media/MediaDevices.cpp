/*
 * Turns the capture devices GStreamer finds into launch descriptions, and picks one video and one
 * audio source from them. probeMediaDevices does the search; chooseMediaSources works on its
 * result alone and touches no hardware, so it can run on a made-up list.
 */
#include "engine/media/MediaDevices.h"

#include <gst/gst.h>

#include "engine/media/VideoPlayer.h"

namespace engine {

namespace {
// Copies a string the caller owns and frees the original; null becomes "".
std::string takeText(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The source element that opens the device, as a launch description.
std::string elementOf(GstDevice* device) {
    // The element is created only to read its factory name and device property, then released.
    GstElement* e = gst_device_create_element(device, nullptr);
    if (!e) return {};
    GstElementFactory* factory = gst_element_get_factory(e);
    std::string out = factory ? GST_OBJECT_NAME(factory) : "";
    // Reading a property the element lacks would only raise a GLib warning, so the class is asked
    // first.
    if (!out.empty() && g_object_class_find_property(G_OBJECT_GET_CLASS(e), "device")) {
        gchar* path = nullptr;
        g_object_get(e, "device", &path, nullptr);
        const std::string p = takeText(path);
        if (!p.empty()) out += " device=\"" + p + "\"";
    }
    gst_object_unref(e);
    return out;
}

bool isMonitor(GstDevice* device) {
    GstStructure* props = gst_device_get_properties(device);
    if (!props) return false;
    const gchar* cls = gst_structure_get_string(props, "device.class");
    const bool monitor = cls && std::string(cls) == "monitor";
    gst_structure_free(props);
    return monitor;
}
}  // namespace

std::vector<MediaDevice> probeMediaDevices() {
    if (!mediaInit()) return {};
    std::vector<MediaDevice> found;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* l = devices; l; l = l->next) {
        GstDevice* d = GST_DEVICE(l->data);
        const std::string cls = takeText(gst_device_get_device_class(d));
        const bool camera = cls.find("Video/Source") != std::string::npos;
        // A device of both classes counts as a camera, and the monitor test is made for audio
        // devices only.
        if (!camera && (cls.find("Audio/Source") == std::string::npos || isMonitor(d))) continue;
        MediaDevice m;
        m.kind = camera ? MediaDevice::Kind::Camera : MediaDevice::Kind::Microphone;
        m.name = takeText(gst_device_get_display_name(d));
        m.element = elementOf(d);
        // A device without a usable element is dropped, since a call could not open it.
        if (!m.element.empty()) found.push_back(std::move(m));
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
}

MediaSources chooseMediaSources(const std::vector<MediaDevice>& found, bool testSources, double toneHz) {
    MediaSources s;
    s.video = "videotestsrc is-live=true pattern=ball";
    s.audio = "audiotestsrc is-live=true wave=sine volume=0.4 freq=" + std::to_string(int(toneHz));
    if (testSources) return s;
    for (const MediaDevice& d : found) {
        // The test flag doubles as "none chosen yet", so the first device of each kind wins: with
        // two cameras, the second is passed over.
        if (d.kind == MediaDevice::Kind::Camera && s.testVideo) {
            s.video = d.element;
            s.testVideo = false;
        } else if (d.kind == MediaDevice::Kind::Microphone && s.testAudio) {
            s.audio = d.element;
            s.testAudio = false;
        }
    }
    return s;
}

}  // namespace engine
