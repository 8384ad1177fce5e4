/*
 * Decides how typed characters are encoded by scanning the text's high bytes, then turns typed
 * characters into bytes of that form, skipping control characters and counting those the form
 * cannot hold.
 */
#include "editor/view/typed_text.h"

#include <QList>
#include <QStringDecoder>

#include "editor/text/text_buffer.h"
#include "editor/text/windows_1252.h"

namespace pm2 {

TypedTextForm TypedTextFormOf(const CEditTextBuffer& text) {
  bool high = false;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  for (const CEditLine* line = text.FirstLine(); line; line = line->m_pNext) {
    const std::string& bytes = line->m_text;
    bool lineHigh = false;
    for (char c : bytes) lineHigh |= static_cast<unsigned char>(c) >= 0x80;
    if (!lineHigh) continue;
    high = true;
    // A sequence never spans a line end (line ends are ASCII).
    const QString decoded = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // The first line whose high bytes do not decode as UTF-8 settles the form; a text with no high
    // bytes at all stays Ascii.
    if (utf8.hasError()) return TypedTextForm::Windows1252;
  }
  return high ? TypedTextForm::Utf8 : TypedTextForm::Ascii;
}

std::string TypedBytes(const QString& typed, TypedTextForm form, int* refused) {
  std::string out;
  *refused = 0;
  for (qsizetype i = 0; i < typed.size(); ++i) {
    // A character beyond the 16-bit range comes as a pair of halves.
    const qsizetype n = typed[i].isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
    const QString one = typed.mid(i, n);
    i += n - 1;
    const char32_t code = one.toUcs4().value(0);
    if (code < 32 || code == 127 || (code >= 0x80 && code < 0xA0)) continue;
    const QByteArray utf8 = one.toUtf8();
    std::size_t lost = 0;
    const std::string codePage = Utf8ToWindows1252(std::string_view(utf8.constData(), std::size_t(utf8.size())), &lost);
    // For é, which the code page holds, only Utf8 text gets UTF-8 bytes; Ω, which it lacks, is
    // added as UTF-8 to Ascii text and refused in Windows1252 text.
    if (form == TypedTextForm::Utf8 || (form == TypedTextForm::Ascii && lost > 0))
      out.append(utf8.constData(), std::size_t(utf8.size()));
    else if (lost == 0)
      out += codePage;
    else
      ++*refused;
  }
  return out;
}

}  // namespace pm2
