/*
 * Runs a voice and video call through a Janus VideoRoom server, with JSON over HTTP for signalling
 * and webrtcbin pipelines for the media. join, leave and the local mutes post tasks that one
 * worker thread runs in order; a poller thread keeps a long poll open and posts each server event
 * as a further task. A join leads through doJoin to the server's "joined" event, then to publish
 * for the own stream and subscribe for the others. GStreamer's threads leave frames in slots, and
 * poll() turns them into pictures and hands out the queued events. Impl::mutex guards the state
 * shared with the caller.
 */
#include "engine/media/RtcCall.h"

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "engine/io/HttpTransfer.h"
#include "engine/io/Log.h"
#include "engine/media/MediaDevices.h"
#include "engine/media/VideoPlayer.h"

namespace engine {

namespace {
using nlohmann::json;

// Seconds on the monotonic clock. They suit differences and deadlines, which a change of the
// system time must not disturb, but they are no time of day.
double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string transactionId() {
    static std::mt19937_64 gen{std::random_device{}()};
    return std::to_string(gen());
}

// One HTTP exchange with the server; the parsed answer, or an error text.
struct Answer {
    // The body is an object or an array when error is empty, and null otherwise, so callers test
    // error first.
    json body;
    std::string error;
};
// Blocks the calling thread until the answer is complete, the time is up or the transfer is
// aborted. A null post makes a plain request with no body, as the long poll needs; otherwise the
// JSON is sent as a POST. A failed transfer, a status other than 200 and an unreadable body all
// come back as error text, never as an exception.
Answer exchange(const std::string& url, const json* post, double timeoutSeconds, std::atomic<bool>* abort = nullptr) {
    http::Request request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    request.connectTimeoutSeconds = 3;
    if (post) {
        request.method = "POST";
        request.body = post->dump();
        request.headers = {"Content-Type: application/json"};
    }
    std::string text;
    http::Handlers handlers;
    handlers.body = [&text](std::string_view bytes) {
        text.append(bytes);
        return true;
    };
    const http::Result result = http::fetch(request, handlers, abort);
    if (!result.completed()) return {{}, result.error};
    if (result.status != 200) return {{}, "HTTP status " + std::to_string(result.status)};
    // With exceptions turned off, bad JSON yields a discarded value. A bare number or string
    // parses but is refused as well, so callers need handle only objects and arrays.
    json body = json::parse(text, nullptr, false);
    if (body.is_discarded() || !(body.is_object() || body.is_array())) return {{}, "the server answered no JSON"};
    return {std::move(body), {}};
}

// Ids may arrive as JSON strings or as integers; both become text, and anything else becomes "".
std::string idText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return {};
}
// Returns a user id, or 0 for whatever cannot be one. Nine digits at most keep stoi within an int:
// 999999999 fits, while a tenth digit could overflow and throw. A value such as "ok" also gives 0,
// and callers treat 0 as nobody.
int uidOf(const json& v) {
    std::string s = idText(v);
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(s);
}

// Mute states travel to the other players inside the display name: muted sound with visible video
// is "a1v0". displayChanged reads the same four characters by position, so both must change
// together.
std::string displayFor(bool audioMuted, bool videoMuted) {
    return std::string("a") + (audioMuted ? "1" : "0") + "v" + (videoMuted ? "1" : "0");
}

// Polls every 20 ms until webrtcbin has gathered its network candidates. No candidates are sent
// separately here, so the description has to contain them before it goes to the server. The
// callers ignore a false result and send what was gathered by then.
bool waitGathered(GstElement* webrtc, double seconds) {
    double end = steadyNow() + seconds;
    while (steadyNow() < end) {
        GstWebRTCICEGatheringState st;
        g_object_get(webrtc, "ice-gathering-state", &st, nullptr);
        if (st == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Reads the description back from webrtcbin instead of using the offer or answer it was set from,
// because only this one includes the candidates gathered since. Returns "" if none is set.
std::string localSdp(GstElement* webrtc) {
    GstWebRTCSessionDescription* desc = nullptr;
    g_object_get(webrtc, "local-description", &desc, nullptr);
    if (!desc) return {};
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    std::string out = text ? text : "";
    g_free(text);
    gst_webrtc_session_description_free(desc);
    return out;
}

// Runs a webrtcbin action that answers through a promise; its reply, or nullptr.
const GstStructure* actAndWait(GstElement* webrtc, const char* action, GstWebRTCSessionDescription* desc,
                               GstPromise** keep) {
    // The reply belongs to the promise, so the promise goes out through keep, also when the result
    // is nullptr. The caller must finish reading the reply before it releases the promise.
    GstPromise* p = gst_promise_new();
    if (desc)
        g_signal_emit_by_name(webrtc, action, desc, p);
    else
        g_signal_emit_by_name(webrtc, action, nullptr, p);
    // Blocks the worker until webrtcbin has answered, which keeps the negotiation steps in order.
    GstPromiseResult r = gst_promise_wait(p);
    *keep = p;
    return r == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(p) : nullptr;
}

// Waits until each linked sink pad has caps on its peer, looking again every 20 ms. With no linked
// pads it returns at once, and when the time is up it returns without a word.
void waitForSinkCaps(GstElement* webrtc, double seconds) {
    double end = steadyNow() + seconds;
    while (steadyNow() < end) {
        bool all = true;
        GstIterator* it = gst_element_iterate_sink_pads(webrtc);
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            GstPad* pad = GST_PAD(g_value_get_object(&item));
            GstPad* peer = gst_pad_get_peer(pad);
            if (peer) {
                if (!gst_pad_has_current_caps(peer)) all = false;
                gst_object_unref(peer);
            }
            // The iterator puts a new reference into item each round; the reset gives back the old
            // one and leaves the value ready for reuse.
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(it);
        if (all) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Frames handed from a decoder's thread to the main thread.
struct FrameSlot {
    // One frame deep: a new frame overwrites one that was not yet taken. With three frames
    // arriving between two polls, produced grows by 3, dropped by 2 and taken by 1.
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    bool fresh = false;
    std::uint64_t taken = 0, dropped = 0, produced = 0;
    SpriteRef picture = Sprite::pixels("rtc", 0, 0, {});
    // Atomic, and tested at the head of put(), so frames of a muted picture are thrown away before
    // any pixels are copied. The picture keeps what it last showed.
    std::atomic<bool> accept{true};

    // Called on a GStreamer thread with Impl::mutex held by the caller. The pixels are copied, so
    // the sample can be released as soon as this returns.
    void put(GstSample* sample) {
        if (!accept.load()) return;
        GstCaps* caps = gst_sample_get_caps(sample);
        GstBuffer* buf = gst_sample_get_buffer(sample);
        GstStructure* st = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        int w = 0, h = 0;
        if (!st || !buf || !gst_structure_get_int(st, "width", &w) || !gst_structure_get_int(st, "height", &h)) return;
        GstMapInfo map;
        if (!gst_buffer_map(buf, &map, GST_MAP_READ)) return;
        // RGBA takes four bytes a pixel: 640 by 480 needs 1228800 bytes. A smaller buffer is
        // skipped, since the copy would read past its end.
        std::size_t need = std::size_t(w) * std::size_t(h) * 4;
        if (map.size >= need) {
            if (fresh) ++dropped;
            pixels.assign(map.data, map.data + need);
            this->w = w;
            this->h = h;
            fresh = true;
            ++produced;
        }
        gst_buffer_unmap(buf, &map);
    }
    // Runs from poll(), so the sprite changes only on the caller's thread and never on a
    // decoder's. It also needs Impl::mutex held.
    void take() {
        if (!fresh) return;
        picture->setPixels(w, h, std::move(pixels));
        // A moved-from vector has an unspecified content; clearing it gives the next put() a known
        // state.
        pixels.clear();
        fresh = false;
        ++taken;
    }
};
}  // namespace

// Two locks serve two purposes: mutex covers what the caller and the media threads read, qmutex
// only the task queue. Tasks run with neither held, so a task may post, emit or wait for the
// network.
struct RtcCall::Impl {
    AudioOutput* audio;
    RtcSettings settings;

    // Everything below the mutex is shared between the main thread and the call's threads.
    mutable std::mutex mutex;
    std::vector<Event> events;
    // One other player in the room, with a connection of its own. GStreamer callbacks keep a plain
    // pointer to this object, so its pipeline must be stopped before it is destroyed, and the map
    // holds it by unique_ptr to keep its address fixed.
    struct Remote {
        int uid = 0;
        std::string feed;
        std::uint64_t handle = 0;
        GstElement* pipeline = nullptr;
        // Borrowed: the pipeline owns the element, and the pointer is of no use once the pipeline
        // is gone.
        GstElement* webrtc = nullptr;
        std::shared_ptr<FrameSlot> frames = std::make_shared<FrameSlot>();
        StreamId stream = 0;
        // Read by the audio callback without taking the mutex, hence atomic.
        std::atomic<bool> audioMuted{false};
        Impl* owner = nullptr;
        bool subscribed = false;
    };
    std::map<int, std::unique_ptr<Remote>> remotes;
    std::shared_ptr<FrameSlot> local = std::make_shared<FrameSlot>();
    std::uint64_t sentFrames = 0;
    Markers markers;

    // The call's own state (worker thread).
    std::string room;
    int uid = 0;
    std::uint64_t session = 0, pubHandle = 0;
    GstElement* pubPipeline = nullptr;
    GstElement* pubWebrtc = nullptr;
    // These flags outlive a single join. publish() builds the valves from them, so a mute made
    // before the pipeline exists still counts.
    bool audioMuted = false, videoMuted = false, videoOn = true;
    bool failed = false;
    double joinedAt = 0;
    std::atomic<bool> inRoom{false};

    std::thread worker, poller;
    std::mutex qmutex;
    std::condition_variable qcv;
    // Tasks run in the order they were posted, whether they come from the caller or from the
    // poller.
    std::deque<std::function<void()>> queue;
    std::atomic<bool> stopping{false};
    std::atomic<bool> polling{false};

    void post(std::function<void()> fn) {
        {
            std::lock_guard lock(qmutex);
            queue.push_back(std::move(fn));
        }
        qcv.notify_one();
    }
    // Takes mutex, which is not recursive, so it must not be called while that lock is held.
    void emit(Event e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    // Ends the call after an unrecoverable error and reports it once. The flag is set before
    // teardown, so a further failure on the way returns at once, and events still in the queue are
    // ignored until doJoin clears it.
    void fail(const std::string& why) {
        if (failed) return;
        failed = true;
        log().warn("voice and video: " + why);
        // The server is not told, since it may be the very thing that stopped answering.
        teardown(false);
        emit({Event::Kind::Error, 0, false, why, 0});
    }

    void runWorker() {
        while (true) {
            std::function<void()> fn;
            {
                std::unique_lock lock(qmutex);
                qcv.wait(lock, [this] { return !queue.empty() || stopping.load(); });
                // Leaves only when the queue is empty, even if stopping is set, so tasks posted
                // before the end, such as leave(), still run.
                if (queue.empty()) return;
                fn = std::move(queue.front());
                queue.pop_front();
            }
            // The lock is released by now: a task may last seconds, and others must be able to
            // post meanwhile.
            fn();
        }
    }

    std::string base() const { return settings.serverUrl; }
    std::string sessionUrl() const { return base() + "/" + std::to_string(session); }

    // A request that the server answers at once ("success" or "ack"); the answer, or null on failure.
    json request(const std::string& url, json body) {
        // The body is taken by value so that a fresh transaction id can be added without touching
        // the caller's copy.
        body["transaction"] = transactionId();
        Answer a = exchange(url, &body, settings.requestTimeoutSeconds);
        if (!a.error.empty()) {
            fail("the server did not answer (" + a.error + ")");
            return nullptr;
        }
        // "success" carries the result itself; "ack" only confirms receipt, and the outcome
        // follows as an event on the long poll. Anything else fails the call, so callers need only
        // test for null and then return.
        const std::string kind = a.body.is_object() ? a.body.value("janus", "") : "";
        if (kind == "error") {
            fail("the server refused: " + a.body.value("/error/reason"_json_pointer, std::string("no reason")));
            return nullptr;
        }
        if (kind != "success" && kind != "ack") {
            fail("the server answered something unexpected");
            return nullptr;
        }
        return a.body;
    }
    json message(std::uint64_t handle, json body, const std::string& sdpType = {}, const std::string& sdp = {}) {
        json m{{"janus", "message"}, {"body", std::move(body)}};
        // The session description travels beside the plugin's body, not inside it. It is left out
        // when empty.
        if (!sdp.empty()) m["jsep"] = {{"type", sdpType}, {"sdp", sdp}};
        return request(sessionUrl() + "/" + std::to_string(handle), std::move(m));
    }
    // Opens a plugin handle in the session and returns its id, or 0 after the call has already
    // been failed. The id later tells which connection an event belongs to.
    std::uint64_t attach() {
        json a = request(sessionUrl(), {{"janus", "attach"}, {"plugin", "janus.plugin.videoroom"}});
        if (a.is_null()) return 0;
        const json* id = a.contains("data") ? &a["data"]["id"] : nullptr;
        if (!id || !id->is_number_unsigned()) {
            fail("the server answered something unexpected");
            return 0;
        }
        return id->get<std::uint64_t>();
    }

    // Creates the session, opens the publisher handle, creates the room and asks to join it. It
    // ends with the request: publishing waits for the "joined" event in onPublisherEvent.
    void doJoin(const std::string& r, int u) {
        room = r;
        uid = u;
        failed = false;
        joinedAt = steadyNow();
        json created = request(base(), {{"janus", "create"}});
        if (created.is_null()) return;
        if (!created.contains("data") || !created["data"]["id"].is_number_unsigned())
            return fail("the server answered something unexpected");
        session = created["data"]["id"].get<std::uint64_t>();
        // The poller has to run before the join is sent, because the answer to the join comes over
        // the long poll. Its URL is copied into the thread, as the worker resets session in
        // teardown.
        polling = true;
        poller = std::thread([this, url = sessionUrl()] { runPoller(url); });
        pubHandle = attach();
        if (!pubHandle) return;
        json made = message(pubHandle, {{"request", "create"},
                                        {"room", room},
                                        {"publishers", 8},
                                        {"videocodec", "vp8"},
                                        {"audiocodec", "opus"},
                                        {"bitrate", 256000}});
        if (made.is_null()) return;
        // A refused room arrives inside a successful answer, so the plugin's own error code is
        // checked separately. With no code the default 0 means that the room was made.
        const json data = made.value("/plugindata/data"_json_pointer, json::object());
        const int code = data.value("error_code", 0);
        if (code != 0 && code != 427)  // 427: the room exists already
            return fail("the room was refused: " + data.value("error", std::string("no reason")));
        message(pubHandle, {{"request", "join"},
                            {"ptype", "publisher"},
                            {"room", room},
                            {"id", std::to_string(uid)},
                            {"display", displayFor(audioMuted, videoMuted)}});
    }

    // Runs on the poller thread and touches no call state but the two atomic flags; everything
    // else goes to the worker as a task. It ends when polling is cleared or when a request fails.
    void runPoller(const std::string& session) {
        while (polling.load()) {
            std::string url = session + "?maxev=10&rid=" + transactionId();
            Answer a = exchange(url, nullptr, 40, &stopping);
            // Tested again after the wait: if the session was ended on purpose meanwhile, the
            // error that follows from it must not be reported as a failure.
            if (!polling.load()) return;
            if (!a.error.empty()) {
                post([this, e = a.error] { fail("the server is gone (" + e + ")"); });
                return;
            }
            // One answer may hold a single event or a list of up to ten, so a single one is
            // wrapped to share the loop.
            json list = a.body.is_array() ? a.body : json::array({a.body});
            for (json& ev : list) post([this, ev = std::move(ev)] { onServerEvent(ev); });
        }
    }

    // Sorts events by the handle that sent them: the publisher's first, then the handle of each
    // remote. Replies to handles no longer known fall through and are dropped.
    void onServerEvent(const json& ev) {
        if (failed || !ev.is_object()) return;
        const std::string kind = ev.value("janus", "");
        if (kind == "keepalive") return;
        if (kind == "timeout") return fail("the server closed the session");
        const std::uint64_t sender = ev.contains("sender") && ev["sender"].is_number_unsigned() ? ev["sender"].get<std::uint64_t>() : 0;
        if (kind != "event") return;
        const json data = ev.value("/plugindata/data"_json_pointer, json::object());
        const json jsep = ev.value("jsep", json::object());
        if (sender == pubHandle) return onPublisherEvent(data, jsep);
        // Returns with the first match, as handling the event may change the map this loop walks.
        // The worker needs no lock to read it, because the map's entries are added and removed on
        // this thread alone.
        for (auto& [u, r] : remotes)
            if (r->handle == sender) return onSubscriberEvent(*r, data, jsep);
    }

    void onPublisherEvent(const json& data, const json& jsep) {
        const std::string what = data.value("videoroom", "");
        if (data.contains("error_code")) {
            // Before the room is joined an error means there is no call; afterwards it concerns a
            // single request, so it is logged and the call goes on.
            if (!inRoom.load()) return fail("the room was refused: " + data.value("error", std::string("no reason")));
            log().warn("voice and video: " + data.value("error", std::string("an error")));
            return;
        }
        if (what == "joined") {
            // Set before publish(), since a sendDisplay() is held back until the room is joined,
            // while errors from here on no longer count as a refused room.
            inRoom = true;
            emit({Event::Kind::Joined, uid, false, {}, 0});
            announce(data.value("publishers", json::array()));
            publish();
            return;
        }
        // This answers the offer sent by publish(). It may come long after that function returned,
        // hence the check that the pipeline still exists.
        if (jsep.is_object() && jsep.value("type", "") == "answer" && pubWebrtc) {
            setRemote(pubWebrtc, GST_WEBRTC_SDP_TYPE_ANSWER, jsep.value("sdp", ""));
            return;
        }
        if (what == "event" || what == "updated") {
            announce(data.value("publishers", json::array()));
            // The key itself becomes the reason given with RemoteOffline. Values that are no user
            // id yield 0 and are passed over.
            for (const char* key : {"leaving", "unpublished", "kicked"})
                if (data.contains(key) && uidOf(data[key]) > 0) gone(uidOf(data[key]), key);
            if (data.contains("id") && data.contains("display")) displayChanged(uidOf(data["id"]), data.value("display", ""));
        }
    }

    // Publishers named in an event: new ones are received; known ones may carry a new display.
    void announce(const json& publishers) {
        if (!publishers.is_array()) return;
        for (const json& p : publishers) {
            if (!p.is_object()) continue;
            const int u = uidOf(p.value("id", json()));
            // The server may list this user too; subscribing to the own stream would bring back
            // the player's own voice.
            if (u <= 0 || u == uid) continue;
            const std::string display = p.value("display", "");
            bool fresh = false;
            {
                // The lock covers only the change of the map. It must be free again before emit(),
                // which takes the same mutex, and before subscribe(), which waits for the server.
                std::lock_guard lock(mutex);
                if (!remotes.count(u)) {
                    auto r = std::make_unique<Remote>();
                    r->uid = u;
                    // The id is kept as the text the server used, to be sent back as the feed when
                    // subscribing.
                    r->feed = idText(p["id"]);
                    r->owner = this;
                    remotes[u] = std::move(r);
                    fresh = true;
                }
            }
            if (fresh) {
                // The time since doJoin began goes with the event.
                emit({Event::Kind::RemoteJoined, u, false, {}, steadyNow() - joinedAt});
                subscribe(*remotes[u]);
            }
            displayChanged(u, display);
        }
    }

    std::map<int, std::string> displays;
    // Compares the new mute states with the last known ones and emits an event for each that
    // differs. An unseen user counts as "a0v0", so a first "a1v0" reports muted sound and nothing
    // about video. Text of any other shape is ignored.
    void displayChanged(int u, const std::string& d) {
        if (u <= 0 || d.size() != 4 || d[0] != 'a' || d[2] != 'v') return;
        std::string old = displays[u];
        displays[u] = d;
        if (old.empty()) old = "a0v0";
        if (old[1] != d[1]) emit({Event::Kind::RemoteAudioMuted, u, d[1] == '1', {}, 0});
        if (old[3] != d[3]) emit({Event::Kind::RemoteVideoMuted, u, d[3] == '1', {}, 0});
    }

    // Takes the player out of the map under the lock but stops the connection after releasing it.
    // Stopping waits for the media threads, and their sample callback takes the same mutex, so
    // holding it here could block both for good.
    void gone(int u, const std::string& why) {
        std::unique_ptr<Remote> r;
        {
            std::lock_guard lock(mutex);
            auto it = remotes.find(u);
            if (it == remotes.end()) return;
            r = std::move(it->second);
            remotes.erase(it);
        }
        displays.erase(u);
        stopRemote(*r);
        emit({Event::Kind::RemoteOffline, u, false, why, 0});
    }

    void stopRemote(Remote& r) {
        if (r.pipeline) {
            // Stopping comes first: it ends the streaming threads, after which no callback can
            // push into the audio stream closed below or use the Remote.
            gst_element_set_state(r.pipeline, GST_STATE_NULL);
            gst_object_unref(r.pipeline);
            r.pipeline = nullptr;
        }
        if (r.stream && audio) audio->closeStream(r.stream);
        r.stream = 0;
        if (r.handle && session && !failed) {
            const json detach{{"janus", "detach"}, {"transaction", transactionId()}};
            // Sent by exchange() and not by request(), so a lost answer costs two seconds at most
            // and does not fail a call that goes on.
            exchange(sessionUrl() + "/" + std::to_string(r.handle), &detach, 2);
        }
        r.handle = 0;
    }

    // Parses the text and has webrtcbin apply it, waiting until that is done. An empty or
    // unreadable description fails the whole call.
    void setRemote(GstElement* webrtc, GstWebRTCSDPType type, const std::string& sdpText) {
        GstSDPMessage* sdp = nullptr;
        if (sdpText.empty() || gst_sdp_message_new_from_text(sdpText.c_str(), &sdp) != GST_SDP_OK) {
            if (sdp) gst_sdp_message_free(sdp);
            return fail("the server sent a session description that does not parse");
        }
        // The description takes over the parsed message, so freeing desc frees both.
        GstWebRTCSessionDescription* desc = gst_webrtc_session_description_new(type, sdp);
        GstPromise* p = nullptr;
        actAndWait(webrtc, "set-remote-description", desc, &p);
        gst_promise_unref(p);
        gst_webrtc_session_description_free(desc);
    }

    // The camera and microphone found now, or the test pattern and tone (said once per publish);
    // a refused device is never opened: black or silence stands in, muted.
    std::pair<std::string, std::string> sources() const {
        // With testSources set the machine's devices are not even searched.
        const MediaSources m = chooseMediaSources(settings.testSources ? std::vector<MediaDevice>{} : probeMediaDevices(),
                                                  settings.testSources, settings.toneHz);
        std::string videoDesc = m.video, audioDesc = m.audio;
        if (!settings.cameraAllowed)
            videoDesc = "videotestsrc is-live=true pattern=black";
        else if (!settings.testSources && m.testVideo)
            log().info("voice and video: no camera; a test pattern is sent");
        if (!settings.microphoneAllowed)
            audioDesc = "audiotestsrc is-live=true wave=silence";
        else if (!settings.testSources && m.testAudio)
            log().info("voice and video: no microphone; a tone is sent");
        // Size and frame rate are fixed before the stream is split, so the encoder and the own
        // picture get the same format whatever the camera delivers.
        const std::string caps = "video/x-raw,width=" + std::to_string(settings.width) + ",height=" +
                                 std::to_string(settings.height) + ",framerate=" + std::to_string(settings.fps) + "/1";
        return {videoDesc + " ! videoconvert ! videoscale ! videorate ! " + caps, audioDesc};
    }

    // Builds the sending pipeline, starts it and sends an offer to the server. The steps depend on
    // each other: the caps must have arrived before the offer is made, and the candidates must be
    // gathered before it is sent.
    void publish() {
        if (!mediaInit()) return fail("no media framework");
        const auto [videoIn, audioIn] = sources();
        // The tee splits the video. One branch passes the valve to the VP8 encoder and webrtcbin;
        // the other gives RGBA frames to the own picture. That branch leaves before the valve, so
        // muting the video does not freeze it, and its short leaky queue keeps a slow reader from
        // holding up the encoder.
        const std::string desc =
            "webrtcbin name=w bundle-policy=max-bundle " + videoIn +
            " ! videoconvert ! tee name=vt "
            "vt. ! queue ! valve name=vvalve drop-mode=forward-sticky-events drop=" + std::string(videoMuted || !videoOn ? "true" : "false") +
            " ! identity name=vcount ! vp8enc deadline=1 target-bitrate=200000 keyframe-max-dist=15 error-resilient=default ! "
            "rtpvp8pay pt=96 ! application/x-rtp,media=video,encoding-name=VP8,payload=96 ! w. "
            "vt. ! queue leaky=downstream max-size-buffers=2 ! videoconvert ! video/x-raw,format=RGBA ! "
            "appsink name=local sync=false max-buffers=1 drop=true emit-signals=true " +
            audioIn +
            " ! audioconvert ! audioresample ! valve name=avalve drop-mode=forward-sticky-events drop=" +
            // A refused microphone sends silence: an encoder that never saw a buffer leaves its
            // stream out of the offer.
            std::string(audioMuted && settings.microphoneAllowed ? "true" : "false") +
            " ! opusenc ! rtpopuspay pt=111 ! application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! w.";
        GError* err = nullptr;
        GstElement* pipe = gst_parse_launch(desc.c_str(), &err);
        // The parser may report an error and still return a pipeline, so both are dealt with.
        if (err) {
            std::string why = err->message;
            g_error_free(err);
            if (pipe) gst_object_unref(pipe);
            return fail("cannot make the sending pipeline: " + why);
        }
        pubPipeline = pipe;
        pubWebrtc = gst_bin_get_by_name(GST_BIN(pipe), "w");
        gst_object_unref(pubWebrtc);  // the pipeline keeps it
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipe), "local");
        auto slot = local;
        // Runs on a streaming thread for each new frame. The sample is pulled before the lock is
        // taken, so the caller is kept waiting only for the copy.
        g_signal_connect_data(sink, "new-sample", G_CALLBACK(+[](GstAppSink* s, gpointer data) -> GstFlowReturn {
                                  auto* impl = static_cast<Impl*>(data);
                                  if (GstSample* sample = gst_app_sink_pull_sample(s)) {
                                      std::lock_guard lock(impl->mutex);
                                      impl->local->put(sample);
                                      gst_sample_unref(sample);
                                  }
                                  return GST_FLOW_OK;
                              }),
                              this, nullptr, GConnectFlags(0));
        gst_object_unref(sink);
        GstElement* counter = gst_bin_get_by_name(GST_BIN(pipe), "vcount");
        // vcount sits behind the valve and before the encoder, so frames held back by a mute are
        // not counted.
        g_signal_connect_data(counter, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, gpointer data) {
                                  auto* impl = static_cast<Impl*>(data);
                                  std::lock_guard lock(impl->mutex);
                                  ++impl->sentFrames;
                              }),
                              this, nullptr, GConnectFlags(0));
        gst_object_unref(counter);
        // The probes have to be in place before the pipeline starts, or the first buffers would
        // pass unseen.
        if (settings.markers && settings.testSources) markSources(pipe);
        if (gst_element_set_state(pipe, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return fail("cannot start the camera or the microphone");
        // The offer must carry each stream's source id, known once its caps have come through.
        waitForSinkCaps(pubWebrtc, 3);
        // Send only: the room's other streams arrive on subscriber connections.
        GArray* transceivers = nullptr;
        g_signal_emit_by_name(pubWebrtc, "get-transceivers", &transceivers);
        if (transceivers) {
            for (guint i = 0; i < transceivers->len; ++i)
                g_object_set(g_array_index(transceivers, GstWebRTCRTPTransceiver*, i), "direction",
                             GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, nullptr);
            g_array_unref(transceivers);
        }
        GstPromise* p = nullptr;
        // Asks for the offer after the directions were set, since the offer states them.
        const GstStructure* reply = actAndWait(pubWebrtc, "create-offer", nullptr, &p);
        GstWebRTCSessionDescription* offer = nullptr;
        // This takes a copy of the offer out of the reply, so the promise may go right after it.
        if (reply) gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        gst_promise_unref(p);
        if (!offer) return fail("cannot make an offer");
        GstPromise* done = nullptr;
        // Applying the offer locally is what sets off the gathering that waitGathered() waits for.
        actAndWait(pubWebrtc, "set-local-description", offer, &done);
        gst_promise_unref(done);
        gst_webrtc_session_description_free(offer);
        waitGathered(pubWebrtc, 5);
        message(pubHandle, {{"request", "publish"}, {"display", displayFor(audioMuted, videoMuted)}}, "offer",
                localSdp(pubWebrtc));
    }

    // The marker: each source's probe switches the next buffer to the marked picture or the beep
    // and notes the time the marked buffer leaves the source.
    struct MarkState {
        Impl* impl;
        bool video;
        GstElement* source;
        // Zero means that no buffer has been seen yet; later it is the next whole second on the
        // steady clock.
        double nextAt = 0;
        bool armed = false;  // the next buffer is marked
        int marked = 0;      // marked buffers still to come after the timed one
    };
    void setMarked(MarkState& m, bool on) {
        if (m.video)
            g_object_set(m.source, "pattern", on ? 3 : 18, nullptr);  // white : ball
        else
            g_object_set(m.source, "volume", on ? 0.6 : 0.0, nullptr);
    }
    // Runs for each buffer leaving a test source. A change made here shows in the next buffer, so
    // the source is switched one buffer ahead and the time is noted when that buffer passes. A
    // video marker is one white picture a second; for sound, the timed buffer and nine more make
    // ten.
    static GstPadProbeReturn onMarkedBuffer(GstPad*, GstPadProbeInfo*, gpointer data) {
        auto* m = static_cast<MarkState*>(data);
        const double now = steadyNow();
        if (m->armed) {
            m->armed = false;
            m->marked = m->video ? 0 : 9;  // a beep of ten 10 ms buffers
            std::lock_guard lock(m->impl->mutex);
            (m->video ? m->impl->markers.video : m->impl->markers.audio).push_back(now);
        } else if (m->marked > 0) {
            --m->marked;
        }
        if (!m->armed && m->marked == 0) {
            // A first buffer at 12.3 s sets the first marker to 13.0 s, so the picture and the
            // beep, each with its own state, aim at the same seconds.
            if (m->nextAt == 0) m->nextAt = std::floor(now) + 1.0;
            // The millisecond of slack keeps a buffer that comes a hair early, at 12.9995 s for
            // instance, from delaying the marker by a whole buffer.
            m->armed = now + 0.001 >= m->nextAt;
            if (m->armed) m->nextAt += 1.0;
            m->impl->setMarked(*m, m->armed);
        }
        return GST_PAD_PROBE_OK;
    }
    void markSources(GstElement* pipe) {
        for (const char* factory : {"videotestsrc", "audiotestsrc"}) {
            GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipe));
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
                GstElement* e = GST_ELEMENT(g_value_get_object(&item));
                GstElementFactory* f = gst_element_get_factory(e);
                if (f && std::string(GST_OBJECT_NAME(f)) == factory) {
                    const bool video = factory[0] == 'v';
                    // Silent until the first beep. 441 samples make 10 ms at 44100 Hz, the buffer
                    // length that the count in onMarkedBuffer assumes.
                    if (!video) g_object_set(e, "volume", 0.0, "samplesperbuffer", 441, nullptr);
                    auto* state = new MarkState{this, video, e};
                    GstPad* pad = gst_element_get_static_pad(e, "src");
                    // The probe owns the state: GStreamer calls the last function when the probe
                    // goes away, and that frees it.
                    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Impl::onMarkedBuffer, state,
                                      [](gpointer d) { delete static_cast<MarkState*>(d); });
                    gst_object_unref(pad);
                }
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(it);
        }
    }

    // Each player is received over a handle of their own. The server replies with an offer on it,
    // which onServerEvent passes to onSubscriberEvent.
    void subscribe(Remote& r) {
        r.handle = attach();
        if (!r.handle) return;
        message(r.handle, {{"request", "join"}, {"ptype", "subscriber"}, {"room", room},
                           {"streams", json::array({json{{"feed", r.feed}}})}});
    }

    // Called by webrtcbin for each stream that arrives, once for sound and once for video. It
    // builds the matching decoder, adds it to the running pipeline and links it to the new pad.
    static void onPad(GstElement* webrtc, GstPad* pad, gpointer data) {
        auto* r = static_cast<Remote*>(data);
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
        GstCaps* caps = gst_pad_get_current_caps(pad);
        // A new pad may have no fixed caps yet; those it could have name the media type as well.
        if (!caps) caps = gst_pad_query_caps(pad, nullptr);
        const GstStructure* st = gst_caps_get_structure(caps, 0);
        const gchar* media = gst_structure_get_string(st, "media");
        // Worked out before the caps are released, because media points into them.
        const bool video = media && std::string(media) == "video";
        gst_caps_unref(caps);
        const std::string desc =
            video ? "rtpvp8depay ! vp8dec ! videoconvert ! videoscale ! video/x-raw,format=RGBA ! "
                    "appsink name=sink sync=false max-buffers=1 drop=true emit-signals=true"
                  : "rtpopusdepay ! opusdec ! audioconvert ! audioresample ! "
                    "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved ! "
                    "appsink name=sink sync=false emit-signals=true";
        GError* err = nullptr;
        // TRUE gives the bin an outer pad for the depayloader's open input. That pad is called
        // "sink", like the app sink inside, which is a different thing found by a different call.
        GstElement* bin = gst_parse_bin_from_description(desc.c_str(), TRUE, &err);
        if (err) {
            g_error_free(err);
            return;
        }
        GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "sink");
        if (video) {
            g_signal_connect_data(sink, "new-sample", G_CALLBACK(+[](GstAppSink* s, gpointer d) -> GstFlowReturn {
                                      auto* rr = static_cast<Remote*>(d);
                                      if (GstSample* sample = gst_app_sink_pull_sample(s)) {
                                          std::lock_guard lock(rr->owner->mutex);
                                          rr->frames->put(sample);
                                          gst_sample_unref(sample);
                                      }
                                      return GST_FLOW_OK;
                                  }),
                                  r, nullptr, GConnectFlags(0));
        } else {
            // Sound skips the frame slots and goes straight to the mixer's stream. While the
            // player is muted, samples are still pulled and then dropped, so none pile up to be
            // heard later.
            g_signal_connect_data(sink, "new-sample", G_CALLBACK(+[](GstAppSink* s, gpointer d) -> GstFlowReturn {
                                      auto* rr = static_cast<Remote*>(d);
                                      GstSample* sample = gst_app_sink_pull_sample(s);
                                      if (!sample) return GST_FLOW_OK;
                                      GstBuffer* buf = gst_sample_get_buffer(sample);
                                      GstMapInfo map;
                                      if (buf && gst_buffer_map(buf, &map, GST_MAP_READ)) {
                                          // The length is counted in frames, not bytes: with two
                                          // channels, 3528 bytes of 16-bit samples are 3528 / (2 *
                                          // 2) = 882 frames.
                                          if (rr->stream && rr->owner->audio && !rr->audioMuted.load())
                                              rr->owner->audio->pushStream(
                                                  rr->stream, reinterpret_cast<const std::int16_t*>(map.data),
                                                  map.size / (sizeof(std::int16_t) * kStreamChannels));
                                          gst_buffer_unmap(buf, &map);
                                      }
                                      gst_sample_unref(sample);
                                      return GST_FLOW_OK;
                                  }),
                                  r, nullptr, GConnectFlags(0));
        }
        gst_object_unref(sink);
        GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(webrtc));
        gst_bin_add(GST_BIN(pipeline), bin);
        // A bin added to a running pipeline does not start by itself. It is brought to the
        // pipeline's state before the link, so it is ready when data flows.
        gst_element_sync_state_with_parent(bin);
        GstPad* in = gst_element_get_static_pad(bin, "sink");
        gst_pad_link(pad, in);
        gst_object_unref(in);
        gst_object_unref(pipeline);
    }

    // Answers the server's offer for one player. An error here costs only that player's stream,
    // while a failed negotiation ends the call.
    void onSubscriberEvent(Remote& r, const json& data, const json& jsep) {
        if (data.contains("error_code")) {
            log().warn("voice and video: cannot receive user " + std::to_string(r.uid) + ": " +
                       data.value("error", std::string("an error")));
            return;
        }
        // Only the first offer is taken; an existing pipeline means that the connection was
        // already set up.
        if (!jsep.is_object() || jsep.value("type", "") != "offer" || r.pipeline) return;
        GstElement* pipe = gst_pipeline_new(nullptr);
        GstElement* webrtc = gst_element_factory_make("webrtcbin", "w");
        if (!webrtc) return fail("the media framework has no webrtcbin");
        g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", 100, nullptr);
        gst_bin_add(GST_BIN(pipe), webrtc);
        // Connected before the offer is applied, as applying it is what leads to the pads.
        g_signal_connect(webrtc, "pad-added", G_CALLBACK(&Impl::onPad), &r);
        // Stored before anything below can fail, so that teardown finds the pipeline and stops it.
        r.pipeline = pipe;
        r.webrtc = webrtc;
        r.stream = audio ? audio->openStream() : 0;
        gst_element_set_state(pipe, GST_STATE_PLAYING);
        setRemote(webrtc, GST_WEBRTC_SDP_TYPE_OFFER, jsep.value("sdp", ""));
        // A failure inside setRemote() has run teardown, which destroys the Remote, so r must not
        // be touched again.
        if (failed) return;
        GstPromise* p = nullptr;
        const GstStructure* reply = actAndWait(webrtc, "create-answer", nullptr, &p);
        GstWebRTCSessionDescription* answer = nullptr;
        if (reply) gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
        gst_promise_unref(p);
        if (!answer) return fail("cannot answer the server's offer");
        GstPromise* done = nullptr;
        actAndWait(webrtc, "set-local-description", answer, &done);
        gst_promise_unref(done);
        gst_webrtc_session_description_free(answer);
        waitGathered(webrtc, 5);
        message(r.handle, {{"request", "start"}}, "answer", localSdp(webrtc));
        r.subscribed = true;
    }

    // Opens or shuts a valve in the running pipeline. With no pipeline there is nothing to do, as
    // publish() reads the same flags later.
    void setValve(const char* name, bool drop) {
        if (!pubPipeline) return;
        if (GstElement* v = gst_bin_get_by_name(GST_BIN(pubPipeline), name)) {
            g_object_set(v, "drop", drop ? TRUE : FALSE, nullptr);
            gst_object_unref(v);
        }
    }
    // Sends the mute states to the others by changing the display name. Before the join nothing is
    // sent, since the join request carries the name itself.
    void sendDisplay() {
        if (pubHandle && inRoom.load() && !failed)
            message(pubHandle, {{"request", "configure"}, {"display", displayFor(audioMuted, videoMuted)}});
    }

    // Drops every connection; with `tellServer` the room and the session are left politely.
    void teardown(bool tellServer) {
        std::map<int, std::unique_ptr<Remote>> gone;
        {
            std::lock_guard lock(mutex);
            // The map is emptied in one step under the lock, so the caller sees no players from
            // here on, and the slow stopping happens outside it, as in gone().
            gone.swap(remotes);
        }
        for (auto& [u, r] : gone) {
            // A zero handle makes stopRemote() skip its detach request.
            if (!tellServer) r->handle = 0;
            stopRemote(*r);
        }
        displays.clear();
        if (pubPipeline) {
            gst_element_set_state(pubPipeline, GST_STATE_NULL);
            gst_object_unref(pubPipeline);
            pubPipeline = nullptr;
            pubWebrtc = nullptr;
        }
        polling = false;  // the session's end also ends the long poll: that is no failure
        if (tellServer && session && !failed) {
            if (pubHandle) message(pubHandle, {{"request", "leave"}});
            json bye{{"janus", "destroy"}, {"transaction", transactionId()}};
            exchange(sessionUrl(), &bye, 2);
        }
        polling = false;
        // Zero marks that there is no session. A second teardown then finds nothing to stop and
        // sends nothing.
        pubHandle = 0;
        session = 0;
        inRoom = false;
    }
};

RtcCall::RtcCall(AudioOutput* audio, RtcSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->audio = audio;
    impl_->settings = std::move(settings);
    // Without permission a device counts as muted from the start, so the others are told so on
    // joining.
    impl_->audioMuted = !impl_->settings.microphoneAllowed;
    impl_->videoMuted = !impl_->settings.cameraAllowed;
    mediaInit();
    // Started last, when the settings and flags it reads are in place.
    impl_->worker = std::thread([impl = impl_.get()] { impl->runWorker(); });
}

RtcCall::~RtcCall() {
    leave();
    // Set by a task and not directly, so the leave posted before it has finished talking to the
    // server when the flag goes up.
    impl_->post([impl = impl_.get()] { impl->stopping = true; });
    impl_->worker.join();
    impl_->stopping = true;  // ends a long poll in flight
    if (impl_->poller.joinable()) impl_->poller.join();
}

void RtcCall::join(const std::string& room, int uid) {
    impl_->post([impl = impl_.get(), room, uid] {
        // Joining while in a room leaves that room first, on the same thread, so the two calls
        // never overlap.
        if (impl->inRoom.load()) impl->teardown(true);
        if (impl->poller.joinable()) {
            impl->polling = false;
            impl->poller.detach();  // its long poll ends with the destroyed session
        }
        impl->doJoin(room, uid);
    });
}

void RtcCall::leave() {
    impl_->post([impl = impl_.get()] {
        // Read before teardown, which sets it to zero. Leaving twice, or after a failure,
        // therefore emits no second Left.
        const bool was = impl->session != 0;
        impl->teardown(true);
        if (was) impl->emit({Event::Kind::Left, impl->uid, false, {}, 0});
    });
}

bool RtcCall::inRoom() const {
    return impl_->inRoom.load();
}

void RtcCall::muteLocalAudio(bool mute) {
    impl_->post([impl = impl_.get(), mute] {
        // Unmuting cannot override a refused microphone: the flag stays set, and the others go on
        // seeing the player as muted.
        impl->audioMuted = mute || !impl->settings.microphoneAllowed;
        impl->setValve("avalve", impl->audioMuted);
        impl->sendDisplay();
    });
}

void RtcCall::muteLocalVideo(bool mute) {
    impl_->post([impl = impl_.get(), mute] {
        impl->videoMuted = mute || !impl->settings.cameraAllowed;
        // The valve opens only if the video is neither muted nor switched off by enableVideo(),
        // whichever was called last.
        impl->setValve("vvalve", impl->videoMuted || !impl->videoOn);
        impl->sendDisplay();
    });
}

// Works on this side only: the server keeps sending, and nobody else learns of it. An unknown uid
// is ignored.
void RtcCall::muteRemoteAudio(int uid, bool mute) {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->remotes.find(uid); it != impl_->remotes.end()) it->second->audioMuted = mute;
}

// Stops new frames from being stored; one already waiting still reaches the picture at the next
// poll().
void RtcCall::muteRemoteVideo(int uid, bool mute) {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->remotes.find(uid); it != impl_->remotes.end()) it->second->frames->accept = !mute;
}

// Switches video in both directions at once. Unlike muteLocalVideo() it sends no new display, so
// the others get no mute event from it.
void RtcCall::enableVideo(bool on) {
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& [u, r] : impl_->remotes) r->frames->accept = on;
    }
    impl_->post([impl = impl_.get(), on] {
        impl->videoOn = on;
        impl->setValve("vvalve", impl->videoMuted || !on);
    });
}

// To be called regularly by the thread that draws: pictures change nowhere else. Each call shows
// at most the newest frame of each player, and returns the events since the last call, oldest
// first.
std::vector<RtcCall::Event> RtcCall::poll() {
    std::lock_guard lock(impl_->mutex);
    impl_->local->take();
    for (auto& [u, r] : impl_->remotes) r->frames->take();
    std::vector<Event> out;
    out.swap(impl_->events);
    return out;
}

SpriteRef RtcCall::localPicture() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->local->picture;
}

// Null for a player who is not in the room; before the first frame it is an empty picture.
SpriteRef RtcCall::remotePicture(int uid) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->remotes.find(uid);
    return it == impl_->remotes.end() ? nullptr : it->second->frames->picture;
}

std::vector<int> RtcCall::remoteUsers() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<int> out;
    for (auto& [u, r] : impl_->remotes) out.push_back(u);
    return out;
}

// Counts the frames that poll() has shown, not those decoded. The count starts afresh when a
// player leaves and returns.
std::uint64_t RtcCall::remoteFrames(int uid) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->remotes.find(uid);
    return it == impl_->remotes.end() ? 0 : it->second->frames->taken;
}

// Frames overwritten before a poll() took them, so the number grows when polling is slower than
// the video.
std::uint64_t RtcCall::remoteFramesDropped(int uid) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->remotes.find(uid);
    return it == impl_->remotes.end() ? 0 : it->second->frames->dropped;
}

// 0 stands for an unknown player as well as for one whose connection is not set up yet.
StreamId RtcCall::remoteAudioStream(int uid) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->remotes.find(uid);
    return it == impl_->remotes.end() ? 0 : it->second->stream;
}

std::uint64_t RtcCall::localFramesSent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->sentFrames;
}

// Returns a copy of the times on the steady clock; the lists stay empty unless markers and
// testSources are both set.
RtcCall::Markers RtcCall::markersSent() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->markers;
}

// Needs no call object, so it makes sure by itself that GStreamer is loaded before asking it. The
// fourth number, nano, is left out.
std::string RtcCall::version() {
    mediaInit();
    guint major = 0, minor = 0, micro = 0, nano = 0;
    gst_version(&major, &minor, &micro, &nano);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(micro);
}

}  // namespace engine
