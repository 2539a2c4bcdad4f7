#pragma once
// Payload cipher: AES-CBC with PKCS#7 padding and standard Base64, through OpenSSL.
#include <optional>
#include <string>
#include <string_view>

namespace net {

std::string base64Encode(std::string_view bytes);
// Strict standard alphabet with "=" padding; nothing when the text is not valid Base64.
std::optional<std::string> base64Decode(std::string_view text);

// Each character of the UTF-8 text becomes one byte; characters outside ASCII become '?'.
std::string asciiBytes(std::string_view utf8);

// `key` selects AES-128/192/256 by its length (16, 24, 32 bytes); `iv` must be 16 bytes.
// Throw std::invalid_argument ("plainText", "cipherText", "Key") for empty or ill-sized
// arguments, std::runtime_error when the cipher text does not decode or decrypt.
std::string aesEncryptToBase64(std::string_view plainText, std::string_view key, std::string_view iv);
std::string aesDecryptFromBase64(std::string_view cipherText, std::string_view key, std::string_view iv);

}  // namespace net
