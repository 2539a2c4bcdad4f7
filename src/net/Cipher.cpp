#include "net/Cipher.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace net {
namespace {

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

// Fetched once: a cipher from EVP_aes_*_cbc() is looked up by name again (under a lock) every
// time a context is set up with it.
const EVP_CIPHER* fetched(const char* name) {
    const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (!cipher) throw std::runtime_error(std::string("cipher ") + name + " is not available");
    return cipher;
}

const EVP_CIPHER* cipherFor(std::string_view key, std::string_view iv) {
    if (iv.size() != 16) throw std::invalid_argument("Key: the IV must be 16 bytes");
    switch (key.size()) {
        case 16: {
            static const EVP_CIPHER* aes128 = fetched("AES-128-CBC");
            return aes128;
        }
        case 24: {
            static const EVP_CIPHER* aes192 = fetched("AES-192-CBC");
            return aes192;
        }
        case 32: {
            static const EVP_CIPHER* aes256 = fetched("AES-256-CBC");
            return aes256;
        }
        default:
            throw std::invalid_argument("Key: the key must be 16, 24 or 32 bytes");
    }
}

// Each thread keeps one context a direction, keyed: a message under the same key as the last one
// only gives its IV again, which restarts the chaining and keeps the expanded key (setting up a
// fresh context cost as much as deciphering a table event). A context that failed is dropped, so
// an error leaves no state behind for the next message.
struct KeyedContext {
    CtxPtr ctx;
    std::string key;
};

KeyedContext& kept(bool encrypt) {
    thread_local KeyedContext contexts[2];
    return contexts[encrypt ? 1 : 0];
}

EVP_CIPHER_CTX* contextFor(bool encrypt, std::string_view key, std::string_view iv) {
    const EVP_CIPHER* cipher = cipherFor(key, iv);
    KeyedContext& k = kept(encrypt);
    auto v = reinterpret_cast<const unsigned char*>(iv.data());
    if (k.ctx && k.key == key) {
        if (EVP_CipherInit_ex(k.ctx.get(), nullptr, nullptr, nullptr, v, encrypt ? 1 : 0) == 1)
            return k.ctx.get();
        k.ctx.reset();
    }
    k.key.clear();
    if (!k.ctx) k.ctx.reset(EVP_CIPHER_CTX_new());
    if (!k.ctx) throw std::runtime_error("cipher context");
    if (EVP_CipherInit_ex(k.ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), v,
                          encrypt ? 1 : 0) != 1) {
        k.ctx.reset();
        throw std::runtime_error("cipher init");
    }
    k.key.assign(key);
    return k.ctx.get();
}

std::string run(bool encrypt, std::string_view input, std::string_view key, std::string_view iv) {
    EVP_CIPHER_CTX* ctx = contextFor(encrypt, key, iv);
    const auto failed = [encrypt](const char* what) {
        kept(encrypt).ctx.reset();
        return std::runtime_error(what);
    };
    std::string out(input.size() + 32, '\0');
    auto bytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx, bytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        throw failed("cipher update");
    int tail = 0;
    if (EVP_CipherFinal_ex(ctx, bytes + written, &tail) != 1)
        throw failed("cipher text does not decrypt with the configured key and IV");
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // EVP_DecodeBlock skips white space and ignores bad padding; check the form ourselves.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                     c == '/';
        if (c == '=') {
            if (i + 2 < text.size()) return std::nullopt;
            ++padding;
        } else if (!alpha || padding > 0) {
            return std::nullopt;
        }
    }
    if (text.empty()) return std::string();
    std::string out(3 * (text.size() / 4), '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

std::string asciiBytes(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (unsigned char c : utf8) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c & 0xC0) != 0x80) {
            out.push_back('?');  // lead byte of a non-ASCII character; its continuation bytes are skipped
        }
    }
    return out;
}

std::string aesEncryptToBase64(std::string_view plainText, std::string_view key, std::string_view iv) {
    if (plainText.empty()) throw std::invalid_argument("plainText");
    if (key.empty() || iv.empty()) throw std::invalid_argument("Key");
    return base64Encode(run(true, plainText, key, iv));
}

std::string aesDecryptFromBase64(std::string_view cipherText, std::string_view key, std::string_view iv) {
    if (cipherText.empty()) throw std::invalid_argument("cipherText");
    if (key.empty() || iv.empty()) throw std::invalid_argument("Key");
    auto bytes = base64Decode(cipherText);
    if (!bytes) throw std::runtime_error("cipher text is not valid Base64");
    std::string plain = run(false, *bytes, key, iv);
    if (plain.size() >= 3 && plain.compare(0, 3, "\xEF\xBB\xBF") == 0) plain.erase(0, 3);
    return plain;
}

}  // namespace net
