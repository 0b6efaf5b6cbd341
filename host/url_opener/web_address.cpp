/*
 * Decides on the text alone, without decoding or normalising it, whether an address is absolute
 * http or https with a host.
 */
#include "web_address.h"

namespace kassolto::url_opener {

namespace {

// The second text must already be lower case; only ASCII letters are folded, whatever the locale.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i]) return false;
    }
    return true;
}

}  // namespace

bool IsOpenableWebAddress(std::string_view address) {
    // As unsigned values, UTF-8 bytes from 0x80 up are not mistaken for control characters.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '\\' || c == '"') return false;
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = address.substr(0, colon);
    if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https")) return false;
    const std::string_view rest = address.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return false;
    // Without a delimiter the count stays huge and substr stops at the end.
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    // The host is what follows any user part; it must not be empty.
    const size_t at = authority.rfind('@');
    const std::string_view host =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

}  // namespace kassolto::url_opener
