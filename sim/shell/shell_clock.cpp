// DATE and TIME: DOS's date and time shown and set through 21h/2Ah-2Dh,
// in the United States' formats DOS uses by default (mm-dd-yy, a 12-hour
// clock with a or p).
//
//   DATE            "Current date is Tue 03-12-1996", then "Enter new date
//                   (mm-dd-yy): "; Enter alone keeps the date.
//   DATE 3-15-96    sets it; "-", "/" or "." part the numbers, a year of
//                   80..99 is 19xx, 00..79 20xx, or four digits 1980..2099.
//   TIME            "Current time is  2:07:33.45p", then "Enter new time: ".
//   TIME 14:30      sets it: hours[:minutes[:seconds[.hundredths]]], "."
//                   also parting hours, minutes and seconds, an a or p
//                   after it for the 12-hour clock; parts left out are 0.
// A date or time DOS refuses, or one that is no date or time, gives
// "Invalid date" or "Invalid time" and the question again.
#include <cctype>
#include <cstdio>
#include <vector>

#include "sim/shell/shell.h"

namespace sim {

namespace {

// The numbers of `s` parted by any of `seps`; false for anything else
// (or more than `most` numbers, or a number of more than four digits).
bool numbers(const std::string& s, const char* seps, size_t most, std::vector<int>& out) {
    out.clear();
    std::string digits;
    for (size_t i = 0; i <= s.size(); ++i) {
        char c = i < s.size() ? s[i] : seps[0];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (digits.size() == 4) return false;
            digits += c;
            continue;
        }
        if (std::string(seps).find(c) == std::string::npos || digits.empty()) return false;
        out.push_back(std::stoi(digits));
        digits.clear();
        if (out.size() > most) return false;
    }
    return !out.empty();
}

}  // namespace

bool Shell::cmd_date(const std::string& rest) {
    auto set = [this](const std::string& text) {
        std::vector<int> n;
        if (!numbers(text, "-/.", 3, n) || n.size() < 2) return false;
        DosCalls::Date d = dos_.date();
        int year = n.size() == 3 ? n[2] : d.year;
        if (n.size() == 3 && year < 100) year += year >= 80 ? 1900 : 2000;
        else if (n.size() == 3 && (year < 1980 || year > 2099)) return false;
        if (n[0] > 12 || n[1] > 31) return false;
        d.year = static_cast<uint16_t>(year);
        d.month = static_cast<uint8_t>(n[0]);
        d.day = static_cast<uint8_t>(n[1]);
        return dos_.set_date(d);
    };
    std::string a = trim(rest);
    if (!a.empty()) {
        if (set(a)) return true;
        say("Invalid date\r\n");
    } else {
        static const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
        DosCalls::Date d = dos_.date();
        char buf[64];
        std::snprintf(buf, sizeof buf, "Current date is %s %02u-%02u-%04u\r\n", days[d.weekday % 7], d.month, d.day,
                      d.year);
        say(buf);
    }
    for (;;) {
        say("Enter new date (mm-dd-yy): ");
        std::string line;
        if (!read_line(line)) return true;
        line = trim(line);
        if (line.empty() || set(line)) return true;
        say("Invalid date\r\n");
    }
}

bool Shell::cmd_time(const std::string& rest) {
    auto set = [this](std::string text) {
        // An a or p (am, pm) at the end: the 12-hour clock.
        char half = 0;
        std::string u = upper(text);
        for (const char* suffix : {"AM", "PM", "A", "P"}) {
            std::string sfx = suffix;
            if (u.size() > sfx.size() && u.compare(u.size() - sfx.size(), sfx.size(), sfx) == 0) {
                half = sfx[0];
                text = trim(text.substr(0, text.size() - sfx.size()));
                break;
            }
        }
        std::vector<int> n;
        if (!numbers(text, ":.", 4, n)) return false;
        n.resize(4, 0);
        int hour = n[0];
        if (half) {
            if (hour < 1 || hour > 12) return false;
            hour = hour % 12 + (half == 'P' ? 12 : 0);
        }
        if (hour > 23 || n[1] > 59 || n[2] > 59 || n[3] > 99) return false;
        return dos_.set_time(DosCalls::Time{static_cast<uint8_t>(hour), static_cast<uint8_t>(n[1]),
                                            static_cast<uint8_t>(n[2]), static_cast<uint8_t>(n[3])});
    };
    std::string a = trim(rest);
    if (!a.empty()) {
        if (set(a)) return true;
        say("Invalid time\r\n");
    } else {
        DosCalls::Time t = dos_.time();
        int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        char buf[64];
        std::snprintf(buf, sizeof buf, "Current time is %2d:%02u:%02u.%02u%c\r\n", h12, t.minute, t.second,
                      t.hundredths, t.hour >= 12 ? 'p' : 'a');
        say(buf);
    }
    for (;;) {
        say("Enter new time: ");
        std::string line;
        if (!read_line(line)) return true;
        line = trim(line);
        if (line.empty() || set(line)) return true;
        say("Invalid time\r\n");
    }
}

}  // namespace sim
