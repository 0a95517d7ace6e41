/*
 * Builds store links and hands https links to the application to open. When storeLink can't build
 * a link it logs why and returns an empty string, and open takes an empty link as nothing to do,
 * so callers can pass one result straight into the other.
 */
#include "ads/StoreLinks.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <cctype>

namespace StoreLinks {

namespace {
bool isHttps(const std::string& link) {
    static const std::string scheme = "https://";
    // The bare scheme, 8 characters with nothing after it, is refused; the length check also keeps
    // the loop below inside the string.
    if (link.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(link[i]))) != scheme[i]) return false;
    return link.find_first_of(" \t\r\n") == std::string::npos;
}
} // namespace

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half of the byte comes first: '&' is 0x26, so it becomes "%26".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string storeLink(const std::string& prefix, const std::string& packageName) {
    if (!isHttps(prefix)) {
        sk::Log::write("Cross-promotion: the store address \"" + prefix + "\" is not an https address; no link");
        return {};
    }
    if (packageName.empty()) {
        sk::Log::write("Cross-promotion: an entry has no package id; no link");
        return {};
    }
    return prefix + percentEncode(packageName);
}

bool open(sk::Runtime& runtime, const std::string& link, const char* who) {
    if (link.empty()) return false;
    if (!isHttps(link)) {
        sk::Log::write(std::string(who) + ": refused to open \"" + link + "\", not an https link");
        return false;
    }
    return runtime.app().openURL(link);
}

} // namespace StoreLinks
