/*
 * Reads and writes a line-based project text format in which each line ends in CR LF, starts with
 * a key and carries numbers, bracketed strings or byte lists. The reader's NextLine strips
 * comments and blanks, skips empty lines and splits off an uppercased key and an optional '='.
 * Number, StringText, String and ByteList then consume fields from the shared cursor m_pos in the
 * order the caller asks for them. The writer emits lines that the reader turns back into the same
 * text, writing line breaks as "\~". The fault functions find names and values that could not be
 * written and read back unchanged.
 */
#include "project/files/project_lines.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "project/text/pool.h"

namespace pm2 {

namespace {

// Only space and tab count as blanks, so any other whitespace stays part of a field.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
// Returns -1 for a non-hex character; Number uses it for decimal digits too and rejects values
// above 9 there.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool HasProjectBanner(std::string_view text) {
  return text.size() >= kProjectBannerSize &&
         text.substr(0, kProjectBannerSize) ==
             std::string_view(kProjectHeader, kProjectBannerSize);
}

// True for a non-empty proper prefix of the banner, as when the file ends partway through its
// first line.
bool IsCutBanner(std::string_view text) {
  return !text.empty() && text.size() < kProjectBannerSize &&
         std::string_view(kProjectHeader, kProjectBannerSize).substr(0, text.size()) == text;
}

std::string BannerFault(std::string_view text, const char* kind) {
  // The banner shown in messages leaves out its last two characters; empty text is tested first
  // because IsCutBanner is false for it.
  const std::string banner(kProjectHeader, kProjectBannerSize - 2);
  if (text.empty()) return std::string("the ") + kind + " file is empty";
  if (IsCutBanner(text))
    return std::string("the ") + kind + " file is cut off inside its first line, the header '" + banner + "'";
  return std::string("the first line is not the header of a ") + kind + " file, '" + banner + "'";
}

// ------------------------------------------------------------------ reader

bool ProjectLineReader::NextLine() {
  while (m_next < m_text.size()) {
    std::size_t lf = m_text.find('\n', m_next);
    std::size_t end = lf == std::string_view::npos ? m_text.size() : lf;
    std::size_t stop = end;
    // A CR is dropped only when it comes right before an LF.
    if (lf != std::string_view::npos && stop > m_next && m_text[stop - 1] == '\r') --stop;
    std::string_view raw = m_text.substr(m_next, stop - m_next);
    m_next = lf == std::string_view::npos ? m_text.size() : lf + 1;
    // Counts every physical line, skipped ones included, so Described reports the line's place in
    // the file.
    ++m_lineNo;

    // Comments become one blank each; inside a value in brackets "/*" is
    // the value's own text (a typed "FOO /* BAR" reads back as it was).
    m_line.clear();
    // While depth > 0, only the kind of bracket that opened the value is counted, so in "(a<b)"
    // the '<' is plain text and the ')' closes it.
    std::size_t i = 0;
    int depth = 0;
    char open = 0, close = 0;
    while (i < raw.size()) {
      const char c = raw[i];
      if (depth > 0) {
        if (c == open) ++depth;
        else if (c == close) --depth;
      } else if (c == '(' || c == '<') {
        depth = 1;
        open = c;
        close = c == '(' ? ')' : '>';
      } else if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '*') {
        m_line.push_back(' ');
        const std::size_t end = raw.find("*/", i + 2);
        i = end == std::string_view::npos ? raw.size() : end + 2;
        continue;
      }
      m_line.push_back(c);
      ++i;
    }
    std::size_t b = 0, e = m_line.size();
    while (b < e && IsBlank(m_line[b])) ++b;
    while (e > b && IsBlank(m_line[e - 1])) --e;
    // A line holding only blanks or comments is skipped, and the loop reads on.
    if (b == e) continue;
    m_line = m_line.substr(b, e - b);

    m_pos = 0;
    m_key.clear();
    // The key is every leading letter, digit or '_', uppercased, and all of them are consumed.
    // Only the first kMaxKeyLength are kept, so for "name = (x)" the key is "NAME" and m_pos stops
    // at '('.
    while (m_pos < m_line.size() && IsKeyChar(m_line[m_pos])) {
      if (m_key.size() < kMaxKeyLength) {
        char c = m_line[m_pos];
        m_key.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
      }
      ++m_pos;
    }
    SkipBlanks();
    // The '=' is optional, so "KEY (x)" and "KEY=(x)" leave m_pos at the same value.
    if (m_pos < m_line.size() && m_line[m_pos] == '=') ++m_pos;
    SkipBlanks();
    return true;
  }
  // At the end of the text the state is cleared, so field reads see an empty line.
  m_line.clear();
  m_key.clear();
  m_pos = 0;
  return false;
}

std::string ProjectLineReader::Described() const {
  constexpr std::size_t kShown = 80;
  // Lines over 80 characters are cut and marked with "...".
  const std::string shown = m_line.size() > kShown ? m_line.substr(0, kShown) + "..." : m_line;
  return "line " + std::to_string(m_lineNo) + ": '" + shown + "'";
}

void ProjectLineReader::SkipBlanks() {
  while (m_pos < m_line.size() && IsBlank(m_line[m_pos])) ++m_pos;
}

int32_t ProjectLineReader::Number() {
  SkipBlanks();
  bool negative = false;
  if (m_pos < m_line.size() && m_line[m_pos] == '-') {
    negative = true;
    ++m_pos;
    SkipBlanks();
  }
  uint32_t base = 10;
  bool hForm = false;
  std::size_t p = m_pos;
  // Hex is chosen either by a "0x" prefix or by hex digits followed by 'H'. For example "1AH"
  // reads as 26, while "1A" with no H reads as decimal and stops at 'A', giving 1.
  if (p + 1 < m_line.size() && m_line[p] == '0' && (m_line[p + 1] == 'x' || m_line[p + 1] == 'X')) {
    base = 16;
    p += 2;
  } else {
    std::size_t e = p;
    while (e < m_line.size() && HexValue(m_line[e]) >= 0) ++e;
    if (e > p && e < m_line.size() && (m_line[e] == 'H' || m_line[e] == 'h')) {
      base = 16;
      hForm = true;
    }
  }
  // value wraps modulo 2^32 while whole keeps the true magnitude to flag overflow. Whole is held
  // at 2^32 once past the bound, so whole * 16 + 15 cannot overflow 64 bits.
  uint32_t value = 0;
  uint64_t whole = 0;
  m_numberOverflowed = false;
  const std::size_t digitsFrom = p;
  while (p < m_line.size()) {
    int d = HexValue(m_line[p]);
    if (d < 0 || (base == 10 && d > 9)) break;
    value = value * base + uint32_t(d);
    whole = whole * base + uint64_t(d);
    if (whole > 0xFFFFFFFFull) {
      m_numberOverflowed = true;
      whole = 0xFFFFFFFFull + 1;  // stays over the bound
    }
    ++p;
  }
  // Fails when no digit was read, as for "-" or "0x" alone; the result is then 0.
  m_numberValid = p > digitsFrom;
  if (hForm) ++p;  // the H of the trailing-H form
  m_pos = p;
  SkipBlanks();
  // The negation is done in unsigned arithmetic, so "-0x80000000" gives INT32_MIN without signed
  // overflow; magnitudes from 0x80000000 to 0xFFFFFFFF come back as negative values.
  return int32_t(negative ? 0u - value : value);
}

// At most one comma is consumed, and a missing comma is accepted.
void ProjectLineReader::SkipComma() {
  SkipBlanks();
  if (m_pos < m_line.size() && m_line[m_pos] == ',') {
    ++m_pos;
    SkipBlanks();
  }
}

int32_t ProjectLineReader::NumberComma() {
  int32_t v = Number();
  SkipComma();
  return v;
}

bool ProjectLineReader::AtFieldsEnd() const {
  // Besides the line's end, a "//" also ends the fields; NextLine leaves such trailing text in the
  // line.
  return m_pos >= m_line.size() || m_line.compare(m_pos, 2, "//") == 0;
}

// Reads a value in () or <>, keeping nested pairs of the same bracket: "(a(b)c)," gives "a(b)c"
// and consumes the comma. Any other first character returns empty without moving. m_stringClosed
// stays false when the line ends before the closing bracket.
std::string ProjectLineReader::StringText() {
  SkipBlanks();
  std::string value;
  m_stringClosed = false;
  if (m_pos >= m_line.size()) return value;
  char open = m_line[m_pos];
  char close;
  if (open == '(') {
    close = ')';
  } else if (open == '<') {
    close = '>';
  } else {
    return value;
  }
  ++m_pos;
  int depth = 1;
  while (m_pos < m_line.size()) {
    char c = m_line[m_pos];
    if (c == close && --depth == 0) {
      ++m_pos;
      m_stringClosed = true;
      break;
    }
    if (c == open) ++depth;
    // "\~" becomes CR LF, undoing ProjectLineWriter::Line.
    if (c == '\\' && m_pos + 1 < m_line.size() && m_line[m_pos + 1] == '~') {
      value.append("\r\n");
      m_pos += 2;
      continue;
    }
    value.push_back(c);
    ++m_pos;
  }
  if (m_pos < m_line.size() && m_line[m_pos] == ',') ++m_pos;
  SkipBlanks();
  return value;
}

OptString ProjectLineReader::String(int pool) {
  std::string value = StringText();
  // An empty value and a missing value both give an empty OptString; anything else is copied into
  // the pool numbered by pool.
  if (value.empty()) return OptString();
  return OptString(PoolStrDup(std::string_view(value), pool));
}

// Parses "{1,2,-3}" into at most n bytes, truncating each number to 8 bits, so -1 becomes 255 and
// 300 becomes 44. Entries not read keep their old content, and without '{' the field is untouched.
void ProjectLineReader::ByteList(uint8_t* field, std::size_t n) {
  SkipBlanks();
  if (m_pos >= m_line.size() || m_line[m_pos] != '{') return;
  ++m_pos;
  for (std::size_t i = 0; i < n; ++i) {
    SkipBlanks();
    if (m_pos >= m_line.size()) break;
    char c = m_line[m_pos];
    if (c != '-' && HexValue(c) < 0) break;
    field[i] = uint8_t(Number());
    SkipComma();
  }
  // Entries beyond n are skipped up to the '}', and a missing '}' consumes the rest of the line.
  std::size_t close = m_line.find('}', m_pos);
  m_pos = close == std::string::npos ? m_line.size() : close + 1;
  SkipBlanks();
}

// ------------------------------------------------------------------ writer

void ProjectLineWriter::Line(std::string_view text) {
  if (text.find('\n') == std::string_view::npos) {
    m_out.append(text);
  } else {
    // A line break inside a line would split it: write it as "\~", which
    // reads back as CR LF.
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // Both CR LF and a lone LF are written as "\~", so a lone LF reads back as CR LF; a lone CR
      // is written as it is.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        m_out.append("\\~");
        ++i;
      } else if (c == '\n') {
        m_out.append("\\~");
      } else {
        m_out.push_back(c);
      }
    }
  }
  m_out.append("\r\n");
}

// Formats into a 512-byte stack buffer first. The va_copy is needed because the first vsnprintf
// consumes args, and a longer result is formatted again into a buffer of exactly n + 1 bytes. A
// formatting error writes nothing.
void ProjectLineWriter::Linef(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (std::size_t(n) < sizeof small) {
    va_end(copy);
    Line(std::string_view(small, std::size_t(n)));
    return;
  }
  std::string big(std::size_t(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, copy);
  va_end(copy);
  big.resize(std::size_t(n));
  Line(big);
}

void ProjectLineWriter::NumberLine(const char* key, int64_t value) {
  char buf[64];
  // Gives " KEY=123" with a leading blank; it bypasses Line because digits need no escaping.
  int n = std::snprintf(buf, sizeof buf, " %s=%lld", key, static_cast<long long>(value));
  m_out.append(buf, std::size_t(n));
  m_out.append("\r\n");
}

// Brackets in value are not escaped; BracketedTextFault finds the values that would not read back
// unchanged.
void ProjectLineWriter::StringLine(const char* key, std::string_view value) {
  std::string text;
  text.reserve(value.size() + std::strlen(key) + 4);
  text.push_back(' ');
  text.append(key);
  text.append(" (");
  text.append(value);
  text.push_back(')');
  Line(text);
}

void ProjectLineWriter::BytesLine(const char* key, const uint8_t* bytes, std::size_t n) {
  m_out.push_back(' ');
  m_out.append(key);
  m_out.push_back(' ');
  m_out.append(FormatByteList(bytes, n));
  m_out.append("\r\n");
}

// Writes decimal bytes, giving "{ 1,2,3 }", or "{  }" when n is 0.
std::string FormatByteList(const uint8_t* bytes, std::size_t n) {
  std::string s = "{ ";
  char buf[8];
  for (std::size_t i = 0; i < n; ++i) {
    int len = std::snprintf(buf, sizeof buf, i ? ",%u" : "%u", unsigned(bytes[i]));
    s.append(buf, std::size_t(len));
  }
  s.append(" }");
  return s;
}

// Returns the first reason text would not read back unchanged as a bracketed value, or an empty
// string if there is none. For "a)b(" it reports the ')'. A bare LF would come back as CR LF, and
// a literal "\~" would read back as a line break.
std::string BracketedTextFault(std::string_view text, char open, char close) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == open) ++depth;
    if (c == close && --depth < 0) return std::string("a '") + close + "' without its '" + open + "'";
    // A line break is written as "\~", which reads back as CR LF.
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) return "a line break without a carriage return";
    if (c == '\\' && next == '~') return "the characters \"\\~\"";
  }
  if (depth > 0) return std::string("a '") + open + "' without its '" + close + "'";
  return std::string();
}

std::string ParenthesisedTextFault(std::string_view text) { return BracketedTextFault(text, '(', ')'); }

// Returns the first byte below 0x20 or equal to 0x7F as "0xNN", or an empty string; CR, LF and tab
// count as control characters.
std::string FirstControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", unsigned(b));
      return code;
    }
  }
  return std::string();
}

// Reports the lead byte of the first ill-formed sequence, even when the fault lies in a later
// byte. For E0 80 80, the byte after E0 must be A0 to BF, so "0xE0" is returned. Lone continuation
// bytes, C0, C1 and F5 to FF get length 0 and fail at once.
std::string FirstNonUtf8Byte(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned lead = byte(i);
    // Sequence length, and the range of the byte after the lead (which
    // excludes overlong forms, surrogates and values past U+10FFFF).
    std::size_t length = 1;
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else if (lead >= 0x80) length = 0;
    // A sequence cut off by the end of the text also fails.
    bool whole = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const unsigned b = byte(i + k);
      whole = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    }
    if (!whole) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", lead);
      return code;
    }
    i += length;
  }
  return std::string();
}

// Checks run in a fixed order and only the first fault is reported: brackets in name, brackets in
// path, a backslash in name, then control characters in path and then in name. The result is empty
// when nothing is wrong.
std::string StoredFileNameRefusal(std::string_view path, std::string_view name) {
  std::string fault = BracketedTextFault(name, '<', '>');
  if (fault.empty()) fault = BracketedTextFault(path, '<', '>');
  if (fault.empty() && name.find('\\') != std::string_view::npos)
    fault = "a '\\', which the project reads as a folder separator";
  if (fault.empty()) {
    std::string code = FirstControlCharacter(path);
    if (code.empty()) code = FirstControlCharacter(name);
    if (!code.empty()) fault = "the control character " + code;
  }
  if (fault.empty()) return fault;
  return "The file '" + std::string(path) + "' cannot be stored in the project: its name holds " + fault + ".";
}

std::string LocalFolderRefusal(std::string_view storedPath, std::string_view localFolder) {
  if (localFolder.find('\\') == std::string_view::npos) return std::string();
  return "The file '" + std::string(storedPath) +
         "' cannot be stored in the project: its folder holds a '\\', which the project reads as a folder "
         "separator.";
}

// Separators are checked before control characters, '/' before '\\'.
std::string TargetFileNameFault(std::string_view name) {
  for (const char separator : {'/', '\\'})
    if (name.find(separator) != std::string_view::npos)
      return std::string("a '") + separator + "', which would make a folder of the files the build names after it";
  if (const std::string code = FirstControlCharacter(name); !code.empty())
    return "the control character " + code + ", which the files the build names after it cannot hold";
  return std::string();
}

// Every kind gets the parenthesis check; the file-name checks apply only when kind is exactly
// "target".
std::string StoredComponentNameRefusal(std::string_view kind, std::string_view name) {
  std::string fault = ParenthesisedTextFault(name);
  if (fault.empty() && kind == "target") fault = TargetFileNameFault(name);
  if (fault.empty()) return fault;
  return "The " + std::string(kind) + " name '" + std::string(name) + "' cannot be stored: it holds " +
         fault + ".";
}

}  // namespace pm2
