// Characters typed into the editor, as bytes of the text they go into. The
// text is bytes (drawn one character per byte, as Windows-1252); what a
// typed character becomes depends on what the text's bytes are written in:
//   - UTF-8 (every byte above 0x7F is part of a valid UTF-8 sequence, and
//     there is one): the character's UTF-8 bytes, so the file stays UTF-8;
//   - plain ASCII: the code page's byte where it has one (as typing always
//     gave), else the UTF-8 bytes (the text becomes UTF-8);
//   - Windows-1252 (bytes that are no UTF-8): the code page's byte; a
//     character it lacks cannot be held and is refused.
#pragma once

#include <QString>
#include <string>

namespace pm2 {

class CEditTextBuffer;

enum class TypedTextForm { Ascii, Utf8, Windows1252 };

TypedTextForm TypedTextFormOf(const CEditTextBuffer& text);

// The bytes of `typed` (control characters left out) in text of `form`;
// *refused counts the characters the text cannot hold (left out too).
std::string TypedBytes(const QString& typed, TypedTextForm form, int* refused);

}  // namespace pm2
