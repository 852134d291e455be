// Builds SZDD files item by item, so that tests can make exactly the stream
// a case needs (cut groups, overlapping matches, matches into the unwritten
// part of the window), and a small independent reference decoder.
#pragma once

#include <cstdint>
#include <string>

namespace testing_szdd {

class Builder {
public:
    void literal(uint8_t c) {
        item(true);
        body_ += (char)c;
    }
    void literals(const std::string& s) {
        for (char c : s) literal((uint8_t)c);
    }
    // A match of `len` (3..18) bytes from absolute window position `pos`.
    void match(uint16_t pos, uint8_t len) {
        item(false);
        body_ += (char)(pos & 0xFF);
        body_ += (char)(((pos >> 4) & 0xF0) | ((len - 3) & 0x0F));
    }
    // Raw bytes appended to the stream, outside any item.
    void raw(const std::string& s) { body_ += s; }
    const std::string& body() const { return body_; }

    static std::string header(uint32_t size, char method = 'A', char last = 'X') {
        std::string h = "SZDD\x88\xF0\x27\x33";
        h += method;
        h += last;
        for (int i = 0; i < 4; i++) h += (char)((size >> (8 * i)) & 0xFF);
        return h;
    }
    std::string file(uint32_t size, char method = 'A', char last = 'X') const {
        return header(size, method, last) + body_;
    }

private:
    void item(bool lit) {
        if (count_ % 8 == 0) {
            flag_at_ = body_.size();
            body_ += '\0';
        }
        if (lit) body_[flag_at_] = (char)(body_[flag_at_] | (1 << (count_ % 8)));
        count_++;
    }
    std::string body_;
    size_t flag_at_ = 0;
    size_t count_ = 0;
};

// Expands an SZDD body the plain way: all of the window blank, write
// position 4080, items to the end of the data.
inline std::string reference_expand(const std::string& body) {
    uint8_t window[4096];
    for (auto& b : window) b = ' ';
    unsigned wpos = 4080;
    std::string out;
    size_t i = 0;
    while (i < body.size()) {
        uint8_t flags = (uint8_t)body[i++];
        for (int bit = 0; bit < 8 && i < body.size(); bit++) {
            if (flags & (1 << bit)) {
                uint8_t c = (uint8_t)body[i++];
                out += (char)c;
                window[wpos] = c;
                wpos = (wpos + 1) & 4095;
            } else {
                if (i + 1 >= body.size()) return out;
                unsigned b1 = (uint8_t)body[i], b2 = (uint8_t)body[i + 1];
                i += 2;
                unsigned p = b1 | ((b2 & 0xF0) << 4), n = (b2 & 15) + 3;
                for (unsigned k = 0; k < n; k++) {
                    uint8_t c = window[(p + k) & 4095];
                    out += (char)c;
                    window[wpos] = c;
                    wpos = (wpos + 1) & 4095;
                }
            }
        }
    }
    return out;
}

}  // namespace testing_szdd
