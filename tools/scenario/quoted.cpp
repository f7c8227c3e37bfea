#include "tools/scenario/quoted.h"

namespace mf {

std::string Quoted(std::string_view text, char mark) {
    std::string quoted(1, mark);
    if (text.size() <= kQuotedBytes) {
        quoted += text;
    } else {
        // Back up over UTF-8 continuation bytes so the cut never splits a character.
        std::size_t cut = kQuotedBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        quoted += text.substr(0, cut);
        quoted += "...";
    }
    quoted += mark;
    return quoted;
}

}  // namespace mf
