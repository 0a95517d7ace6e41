/*
 * Turns scenario text into words, numbers, clock times and REF steps. A script line goes through
 * tokenize, which also records which words were wholly quoted, and single words can then go to the
 * parsers. These report bad input by returning false and leave the message to the caller; only
 * tokenize supplies a text of its own. No state is shared, but tokenize and parseRef append to
 * what they are given, so callers should pass empty containers.
 */
#include "ScenarioScript.h"

#include <charconv>
#include <cmath>

namespace scenario {

using sk::Value;

bool tokenize(const std::string& text, Line& line, std::string& error) {
    std::size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < text.size()) {
        while (i < text.size() && space(text[i])) ++i;
        if (i >= text.size()) break;
        std::string tok;
        const bool startsQuoted = text[i] == '"';
        int quotedParts = 0;
        bool plainParts = false;
        // A word runs to the next space outside quotes, and quoted parts join the plain ones
        // around them: log:"two words" gives the single word log:two words.
        while (i < text.size() && !space(text[i])) {
            if (text[i] != '"') {
                tok += text[i++];
                plainParts = true;
                continue;
            }
            ++i;
            ++quotedParts;
            bool closed = false;
            while (i < text.size()) {
                // Only a quote or a backslash can be escaped; any other backslash is kept, so \n
                // stays two characters.
                if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    tok += text[i + 1];
                    i += 2;
                } else if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    tok += text[i++];
                }
            }
            if (!closed) {
                error = "unclosed \"";
                return false;
            }
        }
        line.args.push_back(std::move(tok));
        // Pushed together with args so that both share one index. "a b" counts as quoted, x"a" and
        // "a""b" do not, and "" gives an empty quoted word.
        line.quoted.push_back(startsQuoted && quotedParts == 1 && !plainParts);
    }
    return true;
}

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars takes no leading plus, so it is stepped over here.
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, e, out);
    // The whole text must be used up, so 12km is refused. from_chars accepts inf and nan, which
    // isfinite then turns down.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

bool parseLong(const std::string& s, long long& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

bool numberOf(const Value& v, double& out) {
    if (v.isNumeric()) {
        out = v.asNumber();
        return true;
    }
    if (v.kind == Value::Kind::Text) return parseDouble(v.text, out);
    return false;
}

std::string shown(const Value& v) {
    if (v.kind == Value::Kind::Text) return "\"" + v.text + "\"";
    return v.toString();
}

bool parseIso(const std::string& s, std::chrono::system_clock::time_point& out) {
    auto digits = [&](std::size_t at, std::size_t n, int& v) {
        if (at + n > s.size()) return false;
        v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            v = v * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    if (!digits(0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    std::size_t i = 10;
    long long micros = 0;
    if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
        if (!digits(i + 1, 2, h) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(i + 4, 2, mi)) return false;
        i += 6;
        if (i < s.size() && s[i] == ':') {
            if (!digits(i + 1, 2, sec)) return false;
            i += 3;
            if (i < s.size() && s[i] == '.') {
                ++i;
                // The first fraction digit is worth 100000 microseconds: .25 adds 200000 and
                // 50000. After six digits scale is 0, so further ones are read but add nothing.
                long long scale = 100000;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                    micros += (s[i] - '0') * scale;
                    scale /= 10;
                    ++i;
                }
            }
        }
        // Second 60 is let through, as in a leap second, and counts as the start of the next
        // minute.
        if (h > 23 || mi > 59 || sec > 60) return false;
    }
    long long offset = 0;
    if (i < s.size()) {
        if (s[i] == 'Z' && i + 1 == s.size()) {
            ++i;
        } else if (s[i] == '+' || s[i] == '-') {
            int oh, om;
            if (!digits(i + 1, 2, oh) || i + 3 >= s.size() || s[i + 3] != ':' || !digits(i + 4, 2, om) ||
                i + 6 != s.size())
                return false;
            // The offset is subtracted below to reach UTC: 12:00+02:00 has offset 7200 and becomes
            // 10:00.
            offset = (s[i] == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
            i += 6;
        } else {
            return false;
        }
    }
    // A day past the month's end runs on into the next month, as the calendar types define it.
    const std::chrono::sys_days day{std::chrono::year(y) / std::chrono::month(static_cast<unsigned>(mo)) /
                                    std::chrono::day(static_cast<unsigned>(d))};
    const long long secs = day.time_since_epoch().count() * 86400LL + h * 3600LL + mi * 60LL + sec - offset;
    // Tested with the offset applied, so 1970-01-01T00:30+01:00 falls at -1800 and is refused,
    // leaving out untouched.
    if (!clockInRange(secs)) return false;
    out = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(secs) + std::chrono::microseconds(micros)));
    return true;
}

// The cast cuts toward zero, so 12.9 seconds gives 12.
long long secondsOf(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

static bool identChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool parseRef(const std::string& ref, std::string& cls, std::vector<Step>& steps) {
    std::size_t i = 0;
    while (i < ref.size() && identChar(ref[i])) cls += ref[i++];
    if (cls.empty()) return false;
    while (i < ref.size()) {
        if (ref[i] == '.') {
            Step s;
            ++i;
            while (i < ref.size() && identChar(ref[i])) s.name += ref[i++];
            if (s.name.empty()) return false;
            steps.push_back(s);
        } else if (ref[i] == '[') {
            Step s;
            s.index = true;
            ++i;
            std::string n;
            while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') n += ref[i++];
            // At most nine digits, so stoul cannot overflow: 999999999 fits even a 32-bit unsigned
            // long.
            if (n.empty() || n.size() > 9 || i >= ref.size() || ref[i] != ']') return false;
            ++i;
            s.at = static_cast<std::size_t>(std::stoul(n));
            steps.push_back(s);
        } else {
            return false;
        }
    }
    // A class alone, or one followed directly by an index, is not a REF; ref() relies on this when
    // it takes the first step by name.
    return !steps.empty() && !steps.front().index;
}

} // namespace scenario
