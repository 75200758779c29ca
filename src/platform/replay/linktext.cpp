#include "platform/replay/linktext.h"

#include <cctype>
#include <cstring>

namespace pc::replay {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr const char* MARK = "run=";

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// A digit of either base64 alphabet, the URL's (-_) or the standard one (+/); -1 for none.
int digitOf(char c) {
    if (c == '+') return 62;
    if (c == '/') return 63;
    const char* at = c ? std::strchr(ALPHABET, c) : nullptr;
    return at ? static_cast<int>(at - ALPHABET) : -1;
}

// The text without blanks and with its %XX escapes undone (a chat may escape the fragment, or
// fold the link with blanks of its own or escaped ones).
std::string plain(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            c = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        }
        if (!blank(c)) out += c;
    }
    return out;
}

// What follows "#run=" (or a fragment's leading "run="), up to a parameter of its own ("&t=1");
// false when there is no such mark.
bool fragmentOf(const std::string& text, std::string& data) {
    const std::string p = plain(text);
    size_t from = p.find(std::string("#") + MARK);
    if (from != std::string::npos) {
        from += 1 + std::strlen(MARK);
    } else {
        size_t start = 0;
        while (start < p.size() && std::strchr("<(['\"", p[start])) ++start;
        if (p.compare(start, std::strlen(MARK), MARK) != 0) return false;
        from = start + std::strlen(MARK);
    }
    data = p.substr(from, p.find('&', from) - from);
    return true;
}

std::string base64(const std::string& bytes) {
    std::string out;
    unsigned bits = 0, count = 0;
    for (unsigned char c : bytes) {
        bits = (bits << 8 | c) & 0xFFFFFF;
        count += 8;
        while (count >= 6) out += ALPHABET[(bits >> (count -= 6)) & 63];
    }
    if (count) out += ALPHABET[(bits << (6 - count)) & 63];
    return out;
}

} // namespace

std::string linkText(const std::string& packed, const std::string& label, const std::string& page) {
    return page + "#" + MARK + (label.empty() ? "" : label + ".") + base64(packed);
}

bool isLink(const std::string& text) {
    std::string data;
    return fragmentOf(text, data);
}

bool readLink(const std::string& text, LinkParts& parts, std::string& error) {
    if (text.size() > MAX_LINK_CHARS) {
        error = "the link is longer than any run's (over " + std::to_string(MAX_LINK_CHARS) +
                " characters)";
        return false;
    }
    std::string data;
    if (!fragmentOf(text, data)) {
        error = "it is not a link to a Fuse Walk run: it has no \"#run=\" in it";
        return false;
    }
    // A label is the version's digits and dots, a dash, and what follows up to a full stop; the
    // recording's digits begin with a letter (zlib's first byte) and hold no full stop.
    size_t version = 0;
    while (version < data.size() &&
           (std::isdigit(static_cast<unsigned char>(data[version])) || data[version] == '.'))
        ++version;
    const size_t dot = version > 0 && version < data.size() && data[version] == '-'
                           ? data.find('.', version)
                           : std::string::npos;
    parts.label = dot == std::string::npos ? "" : data.substr(0, dot);
    data.erase(0, dot == std::string::npos ? 0 : dot + 1);
    // What a sentence put after the link, and base64's padding.
    while (!data.empty() && std::strchr(".,;:!?)]}>'\"=", data.back())) data.pop_back();
    if (data.empty()) {
        error = "the link holds no run: it ends where the run should begin";
        return false;
    }
    parts.packed.clear();
    unsigned bits = 0, count = 0;
    for (char c : data) {
        const int d = digitOf(c);
        if (d < 0) {
            error =
                std::string("the link is damaged: it holds a character no link to a run has (") +
                (c > ' ' && c < 0x7F ? std::string("'") + c + "'"
                                     : "a byte " + std::to_string(static_cast<unsigned char>(c))) +
                ")";
            return false;
        }
        bits = (bits << 6 | static_cast<unsigned>(d)) & 0xFFFFFF;
        count += 6;
        if (count >= 8) parts.packed += static_cast<char>((bits >> (count -= 8)) & 0xFF);
    }
    // Base64 never leaves a lone digit over: a link of 4n + 1 digits lost its end on the way.
    if (data.size() % 4 == 1) {
        error = "the link is cut short: its end was lost on the way";
        return false;
    }
    return true;
}

} // namespace pc::replay
