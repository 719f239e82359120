/*
 * Makes text fit for one line: control characters are folded and trailing spaces dropped first, so
 * the length limit applies to what is left.
 */
#include "platform/Error.h"

#include <algorithm>

namespace gb {

std::string oneLine(std::string_view text, size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes + 3));
  for (char c : text) {
    bool control = (unsigned char)c < 0x20 || c == 0x7f;
    if (control && (out.empty() || out.back() == ' ')) continue;  // runs of breaks become one space
    out += control ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() <= maxBytes) return out;
  // With a limit of 5 and a three-byte character at bytes 4 to 6, the cut moves back from 5 to 4
  // and drops the whole character.
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
  out.resize(cut);
  return out + "…";
}

}  // namespace gb
