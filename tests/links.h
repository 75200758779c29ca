// The rows of tests/links.txt, each link made to arrive as its row says: for the window's and
// the sim's tests of their one reader of links.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Turns a table of text rows into test cases, each pairing an altered link with the result
// expected of its reader. linkRows splits a line into name, way and outcome, and arrive applies
// the way to the one good link it is handed. The way's first word picks the change; the rest,
// unescaped, is its argument.
struct LinkRow {
    std::string name, arrival, outcome; // outcome: "ok" or the refusal's sentence
};

namespace links {

inline std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

inline std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 's' ? ' ' : c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The link as the row's way has it arrive, from a good link with a label.
inline std::string arrive(const std::string& way, const std::string& link) {
    // The last dot, since a label such as 1.0-L1-2-0m03 has dots of its own.
    const size_t hash = link.find('#'), dot = link.rfind('.');
    const std::string page = link.substr(0, hash), data = link.substr(dot + 1);
    const size_t space = way.find(' ');
    const std::string op = way.substr(0, space);
    const std::string arg = space == std::string::npos ? "" : unescape(way.substr(space + 1));
    if (op == "suffix") return link + arg;
    if (op == "prefix") return arg + link;
    if (op == "every") {
        const size_t n = std::stoul(arg);
        const std::string text = arg.substr(arg.find(' ') + 1);
        std::string out;
        for (size_t i = 0; i < link.size(); i += n) out += (i ? text : "") + link.substr(i, n);
        return out;
    }
    // Fills the data to a multiple of four: 10 digits get two signs, and the outer % 4 gives 12
    // digits none.
    if (op == "padded") return link + std::string((4 - data.size() % 4) % 4, '=');
    if (op == "standard") {
        std::string out = link;
        // Starts past the dot, so hyphens in the label stay.
        for (size_t i = dot + 1; i < out.size(); ++i)
            out[i] = out[i] == '-' ? '+' : out[i] == '_' ? '/' : out[i];
        return out;
    }
    if (op == "escaped-mark") return page + "#run%3D" + link.substr(hash + 5);
    if (op == "escaped-fragment") {
        std::string out = page + "#";
        const char* hex = "0123456789ABCDEF";
        for (size_t i = hash + 1; i < link.size(); ++i) {
            const auto c = static_cast<unsigned char>(link[i]);
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
        }
        return out;
    }
    if (op == "fragment") return link.substr(hash + 1);
    if (op == "unlabelled") return page + "#run=" + data;
    if (op == "lone-digit") {
        // One digit beyond the groups of four holds 6 bits, too few for a byte: 12 digits are cut
        // to 9.
        size_t keep = data.size() - 1;
        while (keep % 4 != 1) --keep;
        return link.substr(0, dot + 1 + keep);
    }
    // Drops whole groups of four, so the data's length modulo 4 stays the same.
    if (op == "cut") return link.substr(0, link.size() - 4 * std::stoul(arg));
    if (op == "damage") return link.substr(0, dot + 1) + arg + link.substr(dot + 2);
    if (op == "text") return arg;
    return link; // as-is
}

} // namespace links

// Every row of the table, each arriving from the good link.
inline std::vector<LinkRow> linkRows(const std::string& table, const std::string& link) {
    std::vector<LinkRow> rows;
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Only the first two separators split the line, so an outcome may contain another.
        const size_t a = line.find(" | "), b = line.find(" | ", a + 3);
        if (a == std::string::npos || b == std::string::npos) continue;
        rows.push_back({links::trim(line.substr(0, a)),
                        links::arrive(links::trim(line.substr(a + 3, b - a - 3)), link),
                        links::trim(line.substr(b + 3))});
    }
    return rows;
}
