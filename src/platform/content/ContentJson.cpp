/*
 * Turns JSON text into shared documents and words failures with the file, the place and what was
 * expected. readFile checks the kind and size of a file, reads its bytes and hands them to
 * parseText, which drives the library's event parser with a PointerSax. That handler passes events
 * on to the library's document builder while a stack of frames follows the open objects and
 * arrays; the stack supplies the place when parsing stops.
 */
#include "platform/content/ContentJson.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace sk::content {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

// Builds the document like the library's own parser and keeps the JSON pointer of where it is,
// so that a syntax error or a number too large for a double is reported as FILE: POINTER.
class PointerSax {
public:
    explicit PointerSax(json& root) : dom_(root, false) {}

    bool null() { return value(dom_.null()); }
    bool boolean(bool v) { return value(dom_.boolean(v)); }
    bool number_integer(json::number_integer_t v) { return value(dom_.number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return value(dom_.number_float(v, s)); }
    bool string(json::string_t& v) { return value(dom_.string(v)); }
    bool binary(json::binary_t& v) { return value(dom_.binary(v)); }
    bool start_object(std::size_t n) {
        frames_.push_back({false, 0, {}, false});
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) {
        frames_.back().key = k;
        frames_.back().hasKey = true;
        return dom_.key(k);
    }
    bool end_object() {
        // The frame goes first, so that value() counts the closed object as an element of the
        // array around it.
        frames_.pop_back();
        return value(dom_.end_object());
    }
    bool start_array(std::size_t n) {
        frames_.push_back({true, 0, {}, false});
        return dom_.start_array(n);
    }
    bool end_array() {
        frames_.pop_back();
        return value(dom_.end_array());
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        failed = true;
        const std::string message = e.what();
        what = message.find("number overflow") != std::string::npos
                   ? "a number within the range of a double, not '" + token + "'"
                   : "valid JSON";
        line = 1;
        column = 1;
        for (std::size_t i = 0; text_ && i + 1 < position && i < text_->size(); ++i) {
            if ((*text_)[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return false;
    }

    // An array gives the index of the element being read, an object its latest key, which stays
    // until the next one: for {"a":[1,x]} the frames hold key a and count 1, giving "/a/1". An
    // object with no key yet adds nothing.
    std::string pointer() const {
        std::string p;
        for (const Frame& f : frames_) {
            if (f.array) p += "/" + std::to_string(f.count);
            else if (f.hasKey) p += "/" + escapePointer(f.key);
        }
        return p.empty() ? "/" : p;
    }
    // Keeps only the address, so the text must outlive the parse.
    void setText(const std::string& text) { text_ = &text; }

    bool failed = false;
    std::string what;
    std::size_t line = 1, column = 1;

private:
    struct Frame {
        bool array;
        std::size_t count;
        std::string key;
        bool hasKey;
    };
    // Called once a value is complete, so `count` is the number of finished elements and thereby
    // the index of the next one.
    bool value(bool ok) {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
        return ok;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Frame> frames_;
    const std::string* text_ = nullptr;
};

} // namespace

// Works in one pass, so the "~" of a new "~1" is not escaped again: "a/b~c" becomes "a~1b~0c".
std::string escapePointer(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string displayPath(const fs::path& p) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // Relative to the working folder where that is shorter; from `/` the whole path reads better.
    if (!ec && cwd != cwd.root_path()) {
        const fs::path rel = p.lexically_proximate(cwd);
        // A path that has to climb starts with "..": from /work, /work/a.json shows as a.json but
        // /other/a.json in full.
        if (!rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
    }
    return p.string();
}

bool safeName(const std::string& n) {
    // Refusing a leading dot rules out "." and ".."; slashes and backslashes fail the character
    // list below. A dot further in is allowed, as in "a..b".
    if (n.empty() || n.size() > 128 || n[0] == '.') return false;
    for (char c : n) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

bool failAt(std::string& error, const Doc& doc, const std::string& pointer, const std::string& expected) {
    if (error.empty()) error = doc.file + ": " + (pointer.empty() ? "/" : pointer) + ": expected " + expected;
    return false;
}

DocPtr parseText(const std::string& text, const std::string& label, std::string& error) {
    auto doc = std::make_shared<Doc>();
    doc->file = label;
    // The handler builds straight into doc->root, so a failed parse can leave a partial document
    // there; it is dropped with the null return.
    PointerSax sax(doc->root);
    sax.setText(text);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &sax) && !sax.failed;
    } catch (const std::exception& e) { // the parser reports through the handler; this is a last guard
        sax.what = std::string("valid JSON (") + e.what() + ")";
    }
    if (!ok) {
        error = label + ": " + sax.pointer() + ": expected " + (sax.what.empty() ? "valid JSON" : sax.what) + " (line " +
                std::to_string(sax.line) + ", column " + std::to_string(sax.column) + ")";
        return nullptr;
    }
    return doc;
}

DocPtr readFile(const fs::path& path, std::string& error) {
    const std::string label = displayPath(path);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::is_regular_file(status)) {
        const char* found = !fs::exists(status)        ? "not found"
                            : fs::is_directory(status) ? "it is a folder"
                                                       : "it is not a regular file";
        error = label + ": /: expected a file (" + found + ")";
        return nullptr;
    }
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        error = label + ": /: expected a readable file of at most 64 MB";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = label + ": /: expected a readable file";
        return nullptr;
    }
    std::ostringstream ss;
    // An empty file gives empty text, which parseText refuses as not valid JSON.
    ss << in.rdbuf();
    return parseText(ss.str(), label, error);
}

} // namespace sk::content
