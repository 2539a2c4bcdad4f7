// The wss:// session: certificate and host name verified against the system store (and the
// configured extra CA).
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/socketio/SocketIOSession.h"

namespace net::detail {

std::shared_ptr<SessionBase> makeTlsSession(SocketIOClient::Impl& impl, Address address,
                                            ssl::context& context) {
    return std::make_shared<Session<true>>(impl, std::move(address), context);
}

}  // namespace net::detail
