/*
 * Makes arbitrary bytes printable in a message by walking them one character at a time. Bytes from
 * 0x80 up are checked as UTF-8 and then copied, escaped or replaced; ASCII goes through a switch
 * of escapes. Quoted shortens long input first and escapes what remains, so the cut never falls
 * inside an escape.
 */
#include "tools/scenario/quoted.h"

#include <cstdint>

namespace mf {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendEscapedCode(std::string& out, uint32_t code) {
    out += "\\u00";
    out += kHex[(code >> 4) & 0xF];
    out += kHex[code & 0xF];
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 for a byte that starts none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and 0xF5
    // and up would pass U+10FFFF; none of them starts a character.
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char second = byte(at + 1);
    // The second byte settles these cases: E0 80 would encode a value below U+0800 in three bytes,
    // and ED A0 begins the surrogate D800.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

}  // namespace

void AppendTerminalSafe(std::string& out, std::string_view text, bool keep_newlines) {
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const std::size_t length = SequenceLength(text, at);
            if (length == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD, as the JSON writer replaces a bad byte
                // Skips just the one bad byte, so a valid character right after it is still read
                // whole.
                ++at;
            } else if (length == 2 && c == 0xC2 &&
                       static_cast<unsigned char>(text[at + 1]) < 0xA0) {
                AppendEscapedCode(out, static_cast<unsigned char>(text[at + 1]));  // C1
                at += 2;
            } else {
                out.append(text, at, length);
                at += length;
            }
            continue;
        }
        ++at;
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += keep_newlines ? "\n" : "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F)
                    AppendEscapedCode(out, c);
                else
                    out += static_cast<char>(c);
        }
    }
}

std::string Quoted(std::string_view text, char mark) {
    std::string quoted(1, mark);
    // The limit counts input bytes before escaping, so 60 bytes of 0x1b still print as 360
    // characters.
    if (text.size() <= kQuotedBytes) {
        AppendTerminalSafe(quoted, text);
    } else {
        // Back up over UTF-8 continuation bytes so the cut never splits a character.
        std::size_t cut = kQuotedBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        // When the cut backs up over nothing but continuation bytes it reaches 0, and only the
        // "..." shows between the marks.
        AppendTerminalSafe(quoted, text.substr(0, cut));
        quoted += "...";
    }
    quoted += mark;
    return quoted;
}

}  // namespace mf
