// The walk's own account of the edits it can take back: the text a Cut,
// a Paste or a Cut Whole Line was given and the text it must leave (the
// selection, the caret and the clipboard as the walk read them before the
// step), kept per text as a user's history of changes, against which
// Undo and Redo are judged: Undo gives back the text before the last
// change the history holds, Redo the text after the change Undo took back.
//
// The history holds only changes the walk modelled, one command each,
// each of them one step of the program's undo log (a range deleted or a
// text inserted, never typed characters, which merge with their
// neighbours on a line). A step that changed a text in any other way
// (keys typed, a replace, a context menu's item, a command the walk does
// not model) ends that text's history: what Undo then takes back is not
// the walk's to know.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "walk_outcomes.h"

namespace pm2::test {

// A change the walk modelled: the text before it and the text it left.
struct EditChange {
  std::string before, after;
};

// The changes of each text, by a key of the text's own (its document).
class EditHistory {
 public:
  // A modelled change made (a new change ends what Redo could bring back).
  void Changed(const void* text, EditChange change) {
    Kept& k = m_texts[text];
    k.done.push_back(std::move(change));
    k.undone.clear();
  }
  // The text Undo must leave, where the history's last change left the
  // text as it is now.
  std::optional<std::string> UndoExpected(const void* text, const std::string& now) const {
    const auto it = m_texts.find(text);
    if (it == m_texts.end() || it->second.done.empty() || it->second.done.back().after != now) return std::nullopt;
    return it->second.done.back().before;
  }
  // The text Redo must leave, where the last Undo left the text as it is now.
  std::optional<std::string> RedoExpected(const void* text, const std::string& now) const {
    const auto it = m_texts.find(text);
    if (it == m_texts.end() || it->second.undone.empty() || it->second.undone.back().before != now)
      return std::nullopt;
    return it->second.undone.back().after;
  }
  // Undo or Redo judged: the change moves to the other side.
  void Undone(const void* text) { Move(m_texts[text].done, m_texts[text].undone); }
  void Redone(const void* text) { Move(m_texts[text].undone, m_texts[text].done); }
  // The text changed in a way the walk did not model.
  void Forget(const void* text) { m_texts.erase(text); }
  std::vector<const void*> Texts() const {
    std::vector<const void*> out;
    for (const auto& [text, kept] : m_texts) out.push_back(text);
    return out;
  }

 private:
  struct Kept {
    std::vector<EditChange> done, undone;
  };
  static void Move(std::vector<EditChange>& from, std::vector<EditChange>& to) {
    if (from.empty()) return;
    to.push_back(std::move(from.back()));
    from.pop_back();
  }
  std::map<const void*, Kept> m_texts;
};

// A text with each of its line ends (CR LF, LF, a lone CR) written as `end`.
inline std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      out += text[i];
      continue;
    }
    out += end;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}
// The line end a text's lines end with, as its first line end shows it
// ("" where it has none).
inline std::string LineEndOf(const std::string& text) {
  const size_t at = text.find_first_of("\r\n");
  if (at == std::string::npos) return {};
  return text.compare(at, 2, "\r\n") == 0 ? "\r\n" : text.substr(at, 1);
}

// Cut with the bytes [from, to) of `before` selected: the text loses
// exactly them, and the clipboard holds them, their line ends as CR LF
// (the clipboard's own, whatever the text's).
inline std::string JudgeCut(const std::string& before, size_t from, size_t to, const std::string& after,
                            const std::string& clipboard) {
  const std::string cut = WithLineEnds(before.substr(from, to - from), "\r\n");
  if (const std::string expected = before.substr(0, from) + before.substr(to); after != expected)
    return "Cut of the selection at byte " + std::to_string(from) + ": " + FirstByteDifference(expected, after);
  if (clipboard != cut) return "Cut did not put the selection on the clipboard: " + FirstByteDifference(cut, clipboard);
  return {};
}

// Paste of the clipboard the walk's last Cut filled, the bytes [from, to)
// of `before` selected (from == to: the caret there): the clipboard's text
// stands there instead, its line ends the text's own.
inline std::string JudgePasted(const std::string& before, size_t from, size_t to, const std::string& clipboard,
                               const std::string& after) {
  const std::string pasted =
      clipboard.find_first_of("\r\n") == std::string::npos ? clipboard : WithLineEnds(clipboard, LineEndOf(before));
  const std::string expected = before.substr(0, from) + pasted + before.substr(to);
  if (after == expected) return {};
  return "Paste at byte " + std::to_string(from) + (to > from ? " over a selection" : "") + ": " +
         FirstByteDifference(expected, after);
}

// Undo or Redo (`what`) against the text the history expects.
inline std::string JudgeTakenBack(const char* what, const std::string& expected, const std::string& after) {
  if (after == expected) return {};
  return std::string(what) + " did not give back the text " +
         (std::string(what) == "Undo" ? "before the last change" : "of the change undone") + ": " +
         FirstByteDifference(expected, after);
}

}  // namespace pm2::test
