#include "engine/media/VideoPlayer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/SoundSource.h"
#include "engine/io/Log.h"
#include "engine/media/GStreamerLibrary.h"

namespace engine {

bool mediaInit() {
    static const bool ok = [] {
        if (!gstreamerLibrary().load()) {
            log().warn("media: GStreamer cannot start: its libraries did not load");
            return false;
        }
        GError* err = nullptr;
        if (gst_init_check(nullptr, nullptr, &err)) return true;
        log().warn(std::string("media: GStreamer cannot start: ") + (err ? err->message : "unknown"));
        if (err) g_error_free(err);
        return false;
    }();
    return ok;
}

namespace {
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string toUri(const std::string& url) {
    if (url.find("://") != std::string::npos) return url;
    GError* err = nullptr;
    gchar* uri = gst_filename_to_uri(url.c_str(), &err);
    if (err) g_error_free(err);
    std::string out = uri ? uri : "";
    g_free(uri);
    return out;
}
}  // namespace

struct VideoPlayer::Impl {
    GstElement* pipeline = nullptr;
    GstBus* bus = nullptr;
    AudioOutput* audio = nullptr;
    StreamId stream = 0;

    std::mutex mutex;  // guards what the decoder's threads hand over
    std::vector<std::uint8_t> frame;
    int frameW = 0, frameH = 0;
    bool fresh = false;
    std::uint64_t dropped = 0;

    void takeSample(GstSample* sample) {
        GstCaps* caps = gst_sample_get_caps(sample);
        GstBuffer* buf = gst_sample_get_buffer(sample);
        GstStructure* st = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        int w = 0, h = 0;
        if (!st || !buf || !gst_structure_get_int(st, "width", &w) || !gst_structure_get_int(st, "height", &h))
            return;
        GstMapInfo map;
        if (!gst_buffer_map(buf, &map, GST_MAP_READ)) return;
        std::size_t need = std::size_t(w) * std::size_t(h) * 4;
        if (map.size >= need) {
            std::lock_guard lock(mutex);
            if (fresh) ++dropped;
            frame.assign(map.data, map.data + need);
            frameW = w;
            frameH = h;
            fresh = true;
        }
        gst_buffer_unmap(buf, &map);
    }

    static GstFlowReturn onVideoSample(GstAppSink* sink, gpointer self) {
        if (GstSample* s = gst_app_sink_pull_sample(sink)) {
            static_cast<Impl*>(self)->takeSample(s);
            gst_sample_unref(s);
        }
        return GST_FLOW_OK;
    }
    static GstFlowReturn onVideoPreroll(GstAppSink* sink, gpointer self) {
        if (GstSample* s = gst_app_sink_pull_preroll(sink)) {
            static_cast<Impl*>(self)->takeSample(s);
            gst_sample_unref(s);
        }
        return GST_FLOW_OK;
    }
    static GstFlowReturn onAudioSample(GstAppSink* sink, gpointer self) {
        auto* impl = static_cast<Impl*>(self);
        GstSample* s = gst_app_sink_pull_sample(sink);
        if (!s) return GST_FLOW_OK;
        if (GstBuffer* buf = gst_sample_get_buffer(s)) {
            GstMapInfo map;
            if (gst_buffer_map(buf, &map, GST_MAP_READ)) {
                if (impl->audio && impl->stream)
                    impl->audio->pushStream(impl->stream, reinterpret_cast<const std::int16_t*>(map.data),
                                            map.size / (sizeof(std::int16_t) * kStreamChannels));
                gst_buffer_unmap(buf, &map);
            }
        }
        gst_sample_unref(s);
        return GST_FLOW_OK;
    }

    GstElement* makeVideoSink() {
        GstElement* bin = gst_bin_new(nullptr);
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
        g_object_set(sink, "caps", caps, "max-buffers", 2, "drop", TRUE, "sync", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks cb{};
        cb.new_sample = &Impl::onVideoSample;
        cb.new_preroll = &Impl::onVideoPreroll;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, this, nullptr);
        gst_bin_add_many(GST_BIN(bin), convert, sink, nullptr);
        gst_element_link(convert, sink);
        GstPad* pad = gst_element_get_static_pad(convert, "sink");
        gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
        gst_object_unref(pad);
        return bin;
    }

    GstElement* makeAudioSink() {
        GstElement* bin = gst_bin_new(nullptr);
        GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
        GstElement* resample = gst_element_factory_make("audioresample", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                            kStreamRate, "channels", G_TYPE_INT, kStreamChannels, "layout",
                                            G_TYPE_STRING, "interleaved", nullptr);
        g_object_set(sink, "caps", caps, "sync", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks cb{};
        cb.new_sample = &Impl::onAudioSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, this, nullptr);
        gst_bin_add_many(GST_BIN(bin), convert, resample, sink, nullptr);
        gst_element_link_many(convert, resample, sink, nullptr);
        GstPad* pad = gst_element_get_static_pad(convert, "sink");
        gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
        gst_object_unref(pad);
        return bin;
    }
};

VideoPlayer::VideoPlayer()
    : impl_(std::make_unique<Impl>()), picture_(Sprite::pixels("video", 0, 0, {})) {}

VideoPlayer::~VideoPlayer() {
    teardown();
}

void VideoPlayer::onDestroy() {
    teardown();
}

void VideoPlayer::teardown() {
    if (impl_->pipeline) {
        gst_element_set_state(impl_->pipeline, GST_STATE_NULL);  // joins the decoder's threads
        gst_object_unref(impl_->bus);
        gst_object_unref(impl_->pipeline);
        impl_->pipeline = nullptr;
        impl_->bus = nullptr;
    }
    if (impl_->audio && impl_->stream) impl_->audio->closeStream(impl_->stream);
    impl_->stream = 0;
    impl_->audio = nullptr;
    std::lock_guard lock(impl_->mutex);
    impl_->fresh = false;
}

void VideoPlayer::setUrl(std::string url) {
    teardown();
    url_ = std::move(url);
    state_ = State::Idle;
    error_.clear();
    playWhenPrepared_ = false;
    length_ = 0;
    hasAudio_ = false;
}

bool VideoPlayer::isPrepared() const {
    return state_ == State::Prepared || state_ == State::Playing || state_ == State::Paused ||
           state_ == State::Ended;
}

void VideoPlayer::fail(const std::string& why) {
    teardown();
    state_ = State::Failed;
    error_ = why;
    log().warn("video: " + why);
    errorReceived(error_);
}

void VideoPlayer::prepare() {
    if (state_ != State::Idle) return;
    if (url_.empty()) return fail("no video source");
    if (!mediaInit()) return fail("no media framework");
    std::string uri = toUri(url_);
    if (uri.empty()) return fail("not a path or an address: " + url_);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) return fail("the media framework has no player");
    // Video and audio only: no subtitles, no visualisation.
    g_object_set(playbin, "uri", uri.c_str(), "flags", 0x3, "video-sink", impl_->makeVideoSink(), "audio-sink",
                 impl_->makeAudioSink(), nullptr);
    impl_->pipeline = playbin;
    impl_->bus = gst_element_get_bus(playbin);
    Engine* e = node() && node()->scene() ? node()->scene()->engine() : Engine::current();
    impl_->audio = e ? &e->audio() : nullptr;
    impl_->stream = impl_->audio ? impl_->audio->openStream() : 0;
    appliedVolume_ = -1;
    applyVolume();
    state_ = State::Preparing;
    prepareStarted_ = steadySeconds();
    if (gst_element_set_state(playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        poll();  // the bus holds the reason
}

void VideoPlayer::play() {
    switch (state_) {
        case State::Idle:
            playWhenPrepared_ = true;
            prepare();
            return;
        case State::Preparing:
            playWhenPrepared_ = true;
            return;
        case State::Ended:
            gst_element_seek_simple(impl_->pipeline, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
            [[fallthrough]];
        case State::Prepared:
        case State::Paused:
            gst_element_set_state(impl_->pipeline, GST_STATE_PLAYING);
            state_ = State::Playing;
            return;
        case State::Playing:
        case State::Failed:
            return;
    }
}

void VideoPlayer::pause() {
    if (state_ == State::Preparing) playWhenPrepared_ = false;
    if (state_ != State::Playing) return;
    gst_element_set_state(impl_->pipeline, GST_STATE_PAUSED);
    state_ = State::Paused;
}

void VideoPlayer::stop() {
    if (state_ == State::Failed) return;
    teardown();
    state_ = State::Idle;
    playWhenPrepared_ = false;
}

double VideoPlayer::positionSeconds() const {
    gint64 pos = 0;
    if (!impl_->pipeline || !gst_element_query_position(impl_->pipeline, GST_FORMAT_TIME, &pos)) return 0;
    return double(pos) / double(GST_SECOND);
}

std::uint64_t VideoPlayer::framesDropped() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->dropped;
}

void VideoPlayer::applyVolume() {
    if (!impl_->audio || !impl_->stream) return;
    float v = 1;
    if (audioSource_) v = audioSource_->mute() ? 0.f : audioSource_->volume();
    if (v == appliedVolume_) return;
    appliedVolume_ = v;
    impl_->audio->setStreamVolume(impl_->stream, v);
}

void VideoPlayer::poll() {
    if (!impl_->pipeline) return;
    applyVolume();
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->fresh) {
            width_ = impl_->frameW;
            height_ = impl_->frameH;
            picture_->setPixels(width_, height_, std::move(impl_->frame));
            impl_->frame.clear();
            impl_->fresh = false;
            ++framesShown_;
        }
    }
    while (impl_->pipeline) {
        GstMessage* msg = gst_bus_pop(impl_->bus);
        if (!msg) break;
        switch (GST_MESSAGE_TYPE(msg)) {
            case GST_MESSAGE_ERROR: {
                GError* err = nullptr;
                gchar* dbg = nullptr;
                gst_message_parse_error(msg, &err, &dbg);
                std::string why = err ? err->message : "unknown error";
                // Bytes that are no media GStreamer can decode (a web page, a cut file) are "not a video" too.
                bool notMedia = err && ((err->domain == GST_CORE_ERROR && err->code == GST_CORE_ERROR_MISSING_PLUGIN) ||
                                        (err->domain == GST_STREAM_ERROR &&
                                         (err->code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
                                          err->code == GST_STREAM_ERROR_WRONG_TYPE ||
                                          err->code == GST_STREAM_ERROR_CODEC_NOT_FOUND ||
                                          err->code == GST_STREAM_ERROR_DEMUX || err->code == GST_STREAM_ERROR_FORMAT)));
                if (notMedia) why = "not a video: " + why;
                if (err) g_error_free(err);
                g_free(dbg);
                gst_message_unref(msg);
                return fail(why + " (" + url_ + ")");
            }
            case GST_MESSAGE_EOS:
                if (state_ == State::Playing) {
                    state_ = State::Ended;
                    loopPointReached();
                }
                break;
            case GST_MESSAGE_ASYNC_DONE:
                if (state_ == State::Preparing) {
                    gint nVideo = 0, nAudio = 0;
                    g_object_get(impl_->pipeline, "n-video", &nVideo, "n-audio", &nAudio, nullptr);
                    if (nVideo == 0) {
                        gst_message_unref(msg);
                        return fail("not a video: " + url_);
                    }
                    hasAudio_ = nAudio > 0;
                    gint64 dur = 0;
                    if (gst_element_query_duration(impl_->pipeline, GST_FORMAT_TIME, &dur))
                        length_ = double(dur) / double(GST_SECOND);
                    state_ = State::Prepared;
                    prepareCompleted();
                    if (playWhenPrepared_ && state_ == State::Prepared) {
                        playWhenPrepared_ = false;
                        play();
                    }
                }
                break;
            default:
                break;
        }
        gst_message_unref(msg);
    }
    if (state_ == State::Preparing && steadySeconds() - prepareStarted_ > prepareTimeout_)
        fail("the video did not become ready (" + url_ + ")");
}

}  // namespace engine
