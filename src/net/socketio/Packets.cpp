/*
 * Parses and builds the text of the two nested packet layers. A frame goes through parseEio(),
 * whose payload feeds parseOpen() for an open packet or parseSio() for a message; eventOf() then
 * extracts the name and argument. Input that does not fit yields nothing instead of an exception.
 */
#include "net/socketio/Packets.h"

#include "net/JsonText.h"

namespace net::sio {

// The enum values are the digit characters themselves, so the range check makes the cast valid.
// The payload is a view into `frame`, which must outlive the packet.
std::optional<EioPacket> parseEio(std::string_view frame) {
    if (frame.empty() || frame[0] < '0' || frame[0] > '6') return std::nullopt;
    return EioPacket{static_cast<EioType>(frame[0]), frame.substr(1)};
}

std::optional<EioOpen> parseOpen(std::string_view payload) {
    auto doc = parseJson(payload);
    if (!doc || !doc->is_object()) return std::nullopt;
    auto sid = doc->find("sid");
    if (sid == doc->end() || !sid->is_string() || sid->get_ref<const std::string&>().empty())
        return std::nullopt;
    EioOpen open;
    open.sid = sid->get<std::string>();
    // A missing field keeps its default and passes. One that is present but zero, negative or not
    // an integer rejects the whole open packet.
    auto number = [&](const char* key, int64_t& out) {
        auto it = doc->find(key);
        if (it == doc->end()) return true;
        if (!it->is_number_integer() || it->get<int64_t>() <= 0) return false;
        out = it->get<int64_t>();
        return true;
    };
    if (!number("pingInterval", open.pingIntervalMs) || !number("pingTimeout", open.pingTimeoutMs) ||
        !number("maxPayload", open.maxPayload))
        return std::nullopt;
    return open;
}

// Reads the parts in their fixed order: type, namespace, acknowledgement id, data. For
// 2/chat,17["hi"] the comma sits at index 6, the digits at 7 and 8, and the JSON starts at 9,
// giving "/chat", 17 and ["hi"].
std::optional<SioPacket> parseSio(std::string_view payload, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<SioPacket> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (payload.empty() || payload[0] < '0' || payload[0] > '6') return fail("unknown Socket.IO packet type");
    SioPacket packet{static_cast<SioType>(payload[0]), "/", std::nullopt, std::nullopt};
    size_t pos = 1;
    if (packet.type == SioType::BinaryEvent || packet.type == SioType::BinaryAck)
        return fail("binary packets are not supported");
    if (pos < payload.size() && payload[pos] == '/') {
        size_t comma = payload.find(',', pos);
        if (comma == std::string_view::npos) {
            // Without a comma the rest of the text is the namespace, so no id or data follows.
            packet.nsp = std::string(payload.substr(pos));
            pos = payload.size();
        } else {
            packet.nsp = std::string(payload.substr(pos, comma - pos));
            pos = comma + 1;
        }
    }
    size_t digitsEnd = pos;
    while (digitsEnd < payload.size() && payload[digitsEnd] >= '0' && payload[digitsEnd] <= '9') ++digitsEnd;
    // Digits directly after the namespace are taken as the id, so data cannot begin with a number.
    if (digitsEnd > pos) {
        auto id = parseInt64(payload.substr(pos, digitsEnd - pos));
        if (!id) return fail("bad acknowledgement id");
        packet.ackId = *id;
        pos = digitsEnd;
    }
    // A packet may end here, as a bare "0" does; `data` then stays unset, which differs from a
    // JSON null.
    if (pos < payload.size()) {
        std::string why;
        auto data = parseJson(payload.substr(pos), &why);
        if (!data) {
            if (error) *error = "packet data is " + why;
            return std::nullopt;
        }
        packet.data = std::move(*data);
    }
    return packet;
}

// The tests run left to right, so the first element is read only from a non-empty array. Arguments
// after the first are ignored: ["a",1,2] gives "a" and 1.
std::optional<SioEvent> eventOf(const SioPacket& packet) {
    if (packet.type != SioType::Event || !packet.data || !packet.data->is_array() || packet.data->empty() ||
        !(*packet.data)[0].is_string())
        return std::nullopt;
    SioEvent event{(*packet.data)[0].get<std::string>(), nullptr};
    if (packet.data->size() > 1) event.argument = (*packet.data)[1];
    return event;
}

std::optional<SioEvent> eventOf(SioPacket&& packet) {
    if (packet.type != SioType::Event || !packet.data || !packet.data->is_array() || packet.data->empty() ||
        !(*packet.data)[0].is_string())
        return std::nullopt;
    // Moves the name as well as the argument, so the packet's data must not be read afterwards.
    SioEvent event{std::move((*packet.data)[0].get_ref<std::string&>()), nullptr};
    if (packet.data->size() > 1) event.argument = std::move((*packet.data)[1]);
    return event;
}

// The 4 marks an Engine.IO message and the 2 a Socket.IO event in the default namespace.
std::string encodeEvent(const std::string& name, const Json& argument) {
    return "42" + compactText(Json::array({name, argument}));
}

}  // namespace net::sio
