/*
 * Builds TLS client contexts and caches them by extra authority file. The static map owns them, so
 * callers get a plain pointer they must not delete. One mutex covers lookup and building, so
 * simultaneous first requests build a context once.
 */
#include "engine/io/TlsContext.h"

#include <openssl/x509.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace ssl = boost::asio::ssl;

namespace engine {

ssl::context* clientTlsContext(const std::string& extraCaFile, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<ssl::context>> made;
    std::lock_guard lock(mutex);
    if (auto it = made.find(extraCaFile); it != made.end()) return it->second.get();
    try {
        auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
        const char* dir = std::getenv(X509_get_default_cert_dir_env());
        // An empty variable counts as unset and falls back to OpenSSL's default folder.
        context->add_verify_path(dir && *dir ? dir : X509_get_default_cert_dir());
        if (const char* file = std::getenv(X509_get_default_cert_file_env()); file && *file)
            context->load_verify_file(file);
        if (!extraCaFile.empty()) context->load_verify_file(extraCaFile);
        context->set_verify_mode(ssl::verify_peer);
        // Stored only after every load succeeded, so a failed set-up is tried afresh next time.
        return made.emplace(extraCaFile, std::move(context)).first->second.get();
    } catch (const boost::system::system_error& e) {
        error = std::string("TLS set-up: ") + e.what();
        return nullptr;
    }
}

}  // namespace engine
