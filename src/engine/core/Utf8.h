#pragma once
// UTF-8 text helpers: repair of broken byte sequences and user-perceived characters (grapheme
// clusters: a Devanagari conjunct or an emoji with its modifiers is one).
//
// Decisions:
// - Cluster boundaries come from our own rules (GraphemeBreak.h), not ICU's break iterator: ICU's
//   libraries cost a phone-sized process about 1.7 MiB resident for this alone. The rules and
//   their table of classes follow the ICU the build has (the table is generated from it at build
//   time by scripts/grapheme-table.cpp), so Gurmukhi, Devanagari and emoji split as they did;
//   a test compares the two on thousands of strings.
// - An ill-formed sequence counts as one U+FFFD for boundaries (as ICU read it), so a stray byte
//   and the marks after it are one character; sanitize() still replaces byte by byte.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// The text with every ill-formed sequence replaced by U+FFFD; well-formed text is unchanged.
std::string sanitize(std::string_view text);
bool valid(std::string_view text);
// Appends the UTF-8 form of a code point.
void append(std::string& out, char32_t cp);
// Number of code points of well-formed text.
std::size_t codePoints(std::string_view text);
// Byte offsets of every grapheme boundary, from 0 to text.size() inclusive.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);
std::size_t graphemeCount(std::string_view text);
// The boundary before / after byte offset `at` (which need not be a boundary itself).
std::size_t previousGrapheme(std::string_view text, std::size_t at);
std::size_t nextGrapheme(std::string_view text, std::size_t at);
// The longest prefix of whole graphemes with at most `limit` code points.
std::string_view prefixWithin(std::string_view text, std::size_t limit);

}  // namespace engine::utf8
