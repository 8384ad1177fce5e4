/*
 * Trims, splits and inspects the argument text of a debug command line. Each returned view points
 * into the caller's text, which must outlive it.
 */
#include "debugger/driver_shared/command_arguments.h"

#include <cstring>

namespace pm2 {

std::string_view TrimCommandBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> SplitCommandArguments(std::string_view s) {
  std::vector<std::string_view> out;
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Inside quotes nothing splits and brackets don't count; a backslash skips the next character,
    // so an escaped quote does not close.
    if (quote) {
      if (c == '\\' && i + 1 < s.size())
        ++i;
      else if (c == quote)
        quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    else if (c == '(' || c == '[') ++depth;
    else if ((c == ')' || c == ']') && depth > 0) --depth;
    else if (c == ',' && depth == 0) {
      out.push_back(TrimCommandBlanks(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The last piece is always added: empty text gives one empty piece, "a," gives "a" and "".
  out.push_back(TrimCommandBlanks(s.substr(start)));
  return out;
}

bool OpensWithAssignment(std::string_view s) {
  static const char* const kOperators[] = {"<<=", ">>=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "="};
  s = TrimCommandBlanks(s);
  for (const char* op : kOperators) {
    const std::size_t n = std::strlen(op);
    // A lone "=" also matches "==": "== 5" has s[1] == '=', so it returns false.
    if (s.substr(0, n) == op) return n > 1 || s.size() == 1 || s[1] != '=';
  }
  return false;
}

}  // namespace pm2
