#pragma once
// The TLS client set-up every connection of the program shares: the game link's socket and the
// web requests.
//
// Decisions:
// - The system's authorities through their hashed folder, read as a chain asks for them: the
//   whole bundle file takes tens of milliseconds and most of a megabyte to parse. A bundle named
//   by SSL_CERT_FILE (SSL_CERT_DIR for the folder) is honoured, the usual way to point a program
//   at other authorities.
// - One context per extra authority file, made on first use and kept for the process: parsing
//   the same authorities again for every request would cost both time and memory.
#include <boost/asio/ssl/context.hpp>
#include <string>

namespace engine {

// The context trusting the system's authorities and `extraCaFile` (none when empty), with peer
// verification on; nullptr with `error` set when a file cannot be read. Thread-safe.
boost::asio::ssl::context* clientTlsContext(const std::string& extraCaFile, std::string& error);

}  // namespace engine
