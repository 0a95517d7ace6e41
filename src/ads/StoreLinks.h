#pragma once
// Links of the cross-promotion pictures. A store link is the store's details-page address (a
// content setting, up to and including "?id=") followed by the promoted package id; the id is
// percent-encoded, so a package name in content can never add query fields or change the
// address. Only https links are opened.
#include <string>

namespace sk {
class Runtime;
}

namespace StoreLinks {

// Every byte but the unreserved ones (letters, digits, "-._~") as %XX.
std::string percentEncode(const std::string& text);
// The store link of a package, or empty (with a log line) when the prefix is not an https
// address or the package id is empty.
std::string storeLink(const std::string& prefix, const std::string& packageName);
// Opens an https link through the application; anything else is logged and not opened.
bool open(sk::Runtime& runtime, const std::string& link, const char* who);

} // namespace StoreLinks
