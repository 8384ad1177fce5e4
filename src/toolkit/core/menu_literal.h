#pragma once
// A name shown as it is in a menu item's text: a single '&' marks the item's
// key there and is not drawn, so each '&' of the name is doubled ("R&D" is
// shown "R&D", not "RD" with D for its key).

#include <string>

namespace pm2 {

inline std::string MenuLiteral(const std::string& name) {
  std::string text;
  text.reserve(name.size());
  for (char c : name) {
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

}  // namespace pm2
