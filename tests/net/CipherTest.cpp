// AES-CBC/PKCS#7 with Base64 through OpenSSL, checked against published vectors.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "net/Cipher.h"

namespace {

// The lengths from 0 to 6 cover each padding case twice. Empty text decodes to an empty string,
// which is a success and differs from the empty optional of a failure.
TEST(Cipher, Base64MatchesTheStandardVectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(net::base64Encode(c.plain), c.encoded);
        EXPECT_EQ(net::base64Decode(c.encoded), std::string(c.plain));
    }
    // The bits 111110 111111 111100 are the values 62, 63 and 60, so this reaches the two symbols
    // that the words above never use.
    EXPECT_EQ(net::base64Encode("\xfb\xff"), "+/8=");
}

TEST(Cipher, Base64RejectsMalformedText) {
    // Wrong lengths, too much padding, white space, text after padding, the '-' of the URL
    // alphabet, and '=' before a letter. Decoding is strict and skips nothing.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9v", "Zg==Zg==", "Zm9-", "Zm=v"})
        EXPECT_FALSE(net::base64Decode(bad)) << bad;
}

TEST(Cipher, Aes128MatchesTheNistCbcVector) {
    // NIST SP 800-38A F.2.1, first block; the second block of output is the PKCS#7 padding block.
    const std::string key = "\x2b\x7e\x15\x16\x28\xae\xd2\xa6\xab\xf7\x15\x88\x09\xcf\x4f\x3c";
    // The length is given because the first byte is zero: built from the pointer alone, the string
    // would end there.
    const std::string iv("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
    const std::string plain = "\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a";
    auto bytes = net::base64Decode(net::aesEncryptToBase64(plain, key, iv));
    ASSERT_TRUE(bytes);
    // PKCS#7 always adds padding, so a plaintext of exactly one block grows by a whole block: 16 +
    // 16 = 32.
    ASSERT_EQ(bytes->size(), 32u);
    EXPECT_EQ(bytes->substr(0, 16), "\x76\x49\xab\xac\x81\x19\xb2\x46\xce\xe9\x8e\x9b\x12\xe9\x19\x7d");
    EXPECT_EQ(net::aesDecryptFromBase64(net::aesEncryptToBase64(plain, key, iv), key, iv), plain);
}

TEST(Cipher, KeptContextGivesEachMessageWhatAFreshOneWould) {
    // The NIST block again, after each thing that could leave state in a kept context: another
    // key, another IV, a message that failed half-way, a longer message, the other direction.
    const std::string key = "\x2b\x7e\x15\x16\x28\xae\xd2\xa6\xab\xf7\x15\x88\x09\xcf\x4f\x3c";
    const std::string iv("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
    const std::string plain = "\x6b\xc1\xbe\xe2\x2e\x40\x9f\x96\xe9\x3d\x7e\x11\x73\x93\x17\x2a";
    const std::string block = "\x76\x49\xab\xac\x81\x19\xb2\x46\xce\xe9\x8e\x9b\x12\xe9\x19\x7d";
    const std::string other(16, 'o'), otherIv(16, 'v');
    // Made before any disturbance, so that decryption is later tested on a text no earlier message
    // could have affected.
    const std::string nist = net::aesEncryptToBase64(plain, key, iv);
    const std::vector<std::function<void()>> disturbances = {
        [&] { net::aesEncryptToBase64(std::string(1000, 'x'), other, otherIv); },
        [&] { net::aesEncryptToBase64(std::string(1000, 'x'), key, otherIv); },
        [&] { EXPECT_THROW(net::aesDecryptFromBase64(nist, other, iv), std::runtime_error); },
        [&] {
            // A whole block short of the padding: the update takes it, the final step fails.
            const std::string cut = net::base64Encode(net::base64Decode(nist)->substr(0, 16));
            // The last byte of the plaintext is 0x2a, or 42. That is no valid padding length for a
            // block of 16, so the final step has to fail.
            EXPECT_THROW(net::aesDecryptFromBase64(cut, key, iv), std::runtime_error);
        },
        [&] {
            // Ends with a successful decryption under another IV, so the next encryption must both
            // change direction and set its own IV.
            const std::string longer = net::aesEncryptToBase64(std::string(100, 'y'), key, otherIv);
            net::aesDecryptFromBase64(longer, key, otherIv);
        },
    };
    for (size_t i = 0; i < disturbances.size(); ++i) {
        disturbances[i]();
        // Each direction is compared with a known value. A round trip alone would pass if both
        // directions went wrong in the same way.
        EXPECT_EQ(net::base64Decode(net::aesEncryptToBase64(plain, key, iv))->substr(0, 16), block) << i;
        EXPECT_EQ(net::aesDecryptFromBase64(nist, key, iv), plain) << i;
    }
}

TEST(Cipher, KeyLengthSelectsTheVariantAndOtherLengthsFail) {
    const std::string iv(16, 'i');
    // These lengths choose AES-128, AES-192 and AES-256.
    for (size_t n : {16u, 24u, 32u}) {
        std::string key(n, 'k');
        std::string text = "{\"en\":\"caf\xC3\xA9\"}";
        EXPECT_EQ(net::aesDecryptFromBase64(net::aesEncryptToBase64(text, key, iv), key, iv), text) << n;
    }
    // Would be equal if a longer key were simply cut to its first 16 bytes.
    EXPECT_NE(net::aesEncryptToBase64("x", std::string(16, 'k'), iv),
              net::aesEncryptToBase64("x", std::string(32, 'k'), iv));
    for (size_t n : {15u, 17u, 31u, 33u})
        EXPECT_THROW(net::aesEncryptToBase64("x", std::string(n, 'k'), iv), std::invalid_argument);
    // The IV is one block, 16 bytes, whatever the key length.
    EXPECT_THROW(net::aesEncryptToBase64("x", std::string(16, 'k'), std::string(15, 'i')),
                 std::invalid_argument);
}

TEST(Cipher, ArgumentErrorsNameTheArgument) {
    const std::string key(16, 'k'), iv(16, 'i');
    // Returns the message of an invalid_argument. An exception of another type passes through and
    // fails the test.
    auto what = [](auto fn) {
        try {
            fn();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(what([&] { net::aesEncryptToBase64("", key, iv); }), "plainText");
    EXPECT_EQ(what([&] { net::aesDecryptFromBase64("", key, iv); }), "cipherText");
    EXPECT_EQ(what([&] { net::aesEncryptToBase64("x", "", iv); }), "Key");
    // An empty IV is reported as "Key" too, so the message does not tell the two apart.
    EXPECT_EQ(what([&] { net::aesDecryptFromBase64("QUJD", key, ""); }), "Key");
}

TEST(Cipher, WrongKeyOrGarbageFailsInsteadOfReturningJunk) {
    const std::string iv(16, 'i');
    std::string cipher = net::aesEncryptToBase64("hello world", std::string(16, 'a'), iv);
    // CBC carries no check of its own, so a wrong key shows only through bad padding. Some other
    // key or text could give valid padding by chance, so run this again after changing either.
    EXPECT_THROW(net::aesDecryptFromBase64(cipher, std::string(16, 'b'), iv), std::runtime_error);
    // Bad Base64 gives the same exception type as a failed decryption, while bad arguments give
    // invalid_argument.
    EXPECT_THROW(net::aesDecryptFromBase64("!!!!", std::string(16, 'a'), iv), std::runtime_error);
}

TEST(Cipher, ByteOrderMarkIsDroppedAndNonAsciiKeyCharactersBecomeQuestionMarks) {
    const std::string key(16, 'k'), iv(16, 'i');
    EXPECT_EQ(net::aesDecryptFromBase64(net::aesEncryptToBase64("\xEF\xBB\xBF{}", key, iv), key, iv), "{}");
    // Each character becomes one question mark, not each byte: the two-byte and the three-byte one
    // both shrink to one. The literal is split because a 'c' directly after \xA9 would be read as
    // another hex digit.
    EXPECT_EQ(net::asciiBytes("ab\xC3\xA9"
                              "c\xE2\x82\xAC"),
              "ab?c?");
}

}  // namespace
