#pragma once

#include <string_view>

namespace kassolto::url_opener {

// Whether an address from outside (the update manifest) may be handed to the shell: only an
// absolute http or https address with a host; no other scheme, no path, no control characters.
bool IsOpenableWebAddress(std::string_view address);

}  // namespace kassolto::url_opener
