// The ws:// session.
#include "net/socketio/SocketIOSession.h"

namespace net::detail {

// Takes no ssl::context, unlike makeTlsSession(), because Session<false> is the variant without
// TLS.
std::shared_ptr<SessionBase> makePlainSession(SocketIOClient::Impl& impl, Address address) {
    return std::make_shared<Session<false>>(impl, std::move(address));
}

}  // namespace net::detail
