#pragma once
#include <optional>
#include <string>

namespace gb {

// The address the system's handler opens for `address`: a page among the app's own files (no
// scheme, "policy/privacy.html") becomes the file: address of its copy, the Russian one
// ("policy/privacy.ru.html") on a Russian device where there is one; an address with a scheme,
// or an empty one, stays as it is. Nothing when the page is not among the app's files.
std::optional<std::string> localPageAddress(const std::string& address);

}  // namespace gb
