/*
 * Merges the define/undefine and set/reset texts of the three option levels into a DefineList, a
 * fixed table of entries whose names and values sit in one pool. The merged list is written as a
 * DEFINE (...) or SET (...) control into the context. INCDIR and misc texts are appended level by
 * level, and a text stored once and shared by several levels is written only once. A merge that
 * fills up or meets a misplaced quotation is recorded in ctx.g_droppedListEntries, and only the
 * first such note of a line is kept.
 */
#include "builder/commands/command_lists.h"

#include <string>

#include "builder/commands/command_context.h"
#include "builder/runner/command_line_split.h"
#include "project/model/project_records.h"
#include "project/text/scanner.h"

namespace pm2 {

bool DefineList::Add(std::string_view name, std::string_view value) {
  // Name and value are stored with their own terminators. Example: poolUsed 10 with name "N" and
  // value "1" gives need 4, name offset 10, value offset 12 and poolUsed 14.
  std::size_t need = name.size() + 1 + value.size() + 1;
  if (full || count >= kMaxEntries || poolUsed + need > kPoolSize) {
    // Once full, the list stays full, so no later entry is taken after a dropped one. firstDropped
    // keeps only the first entry that was dropped.
    if (!full) firstDropped.assign(name);
    full = true;
    return false;
  }
  DefineEntry& e = entries[count++];
  e = DefineEntry{};
  e.name = static_cast<uint16_t>(poolUsed);
  name.copy(pool + poolUsed, name.size());
  poolUsed += static_cast<int>(name.size());
  pool[poolUsed++] = '\0';
  e.value = static_cast<uint16_t>(poolUsed);
  value.copy(pool + poolUsed, value.size());
  poolUsed += static_cast<int>(value.size());
  pool[poolUsed++] = '\0';
  return true;
}

int DefineList::Surviving() const {
  int n = 0;
  // Removed entries keep their slots and pool space, so only entries that are not removed count.
  for (int i = 0; i < count; ++i)
    if (!entries[i].removed) ++n;
  return n;
}

namespace {

// What may stand beside a quotation: the scanner's separators.
bool SeparatesTokens(char c) {
  static constexpr std::string_view kSeparators = " \t,;=()[]{}\r\n";
  return kSeparators.find(c) != std::string_view::npos;
}

std::string CharacterAt(std::string_view text, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  // Columns are 1-based. Control and non-ASCII bytes are named by column only, and a single quote
  // is shown between double quotes.
  const std::string column = "column " + std::to_string(i + 1);
  if (c < 0x20 || c >= 0x7F) return "the character at " + column;
  if (c == '\'') return "the \"'\" at " + column;
  return "the '" + std::string(1, char(c)) + "' at " + column;
}

void NoteQuoteFault(const char* text, DefineList& list) {
  // Only the first fault is kept, and a null text is skipped.
  if (list.fault.empty() && text) list.fault = ListQuoteFault(text);
}

}  // namespace

std::string ListQuoteFault(std::string_view text) {
  constexpr char kWhole[] = ": a quotation must be a whole name or value";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char quote = text[i];
    if (quote != '"' && quote != '\'') continue;
    // A quote must open a token, either at the start of the text or after a separator. Example: in
    // A=x"y" the '"' at column 4 follows 'x' and is reported.
    if (i > 0 && !SeparatesTokens(text[i - 1])) return CharacterAt(text, i) + " stands inside a name or value" + kWhole;
    std::size_t end = i + 1;
    for (;; ++end) {
      // A line feed ends the search just as the end of the text does, so a quotation cannot span
      // lines.
      if (end >= text.size() || text[end] == '\n') return CharacterAt(text, i) + " opens a quotation that is never closed";
      if (text[end] != quote) continue;
      if (end + 1 < text.size() && text[end + 1] == quote) {  // a doubled quote stands for one
        ++end;
        continue;
      }
      break;
    }
    // After the closing quote only the end of the text or a separator may follow.
    if (end + 1 < text.size() && !SeparatesTokens(text[end + 1]))
      return CharacterAt(text, end + 1) + " follows the quotation closed at column " + std::to_string(end + 1) + kWhole;
    i = end;
  }
  return std::string();
}

void ParseDefineList(const char* text, DefineList& list) {
  NoteQuoteFault(text, list);
  TextScanner scanner;  // our own: the build thread must not touch the shared one
  scanner.SetText(text);
  std::string name, value;
  for (;;) {
    int delimiter = scanner.ScanWholeToken(name, false);
    // An empty name ends the list.
    if (name.empty()) return;
    value.clear();
    if (delimiter == '=') delimiter = scanner.ScanWholeToken(value, false);
    // A failed Add stops parsing, so the rest of the text is lost. The list's full flag records
    // this for NoteDroppedEntries.
    if (!list.Add(name, value)) return;
    if (delimiter == kScanEndOfLine) return;
  }
}

void ApplyUndefineList(const char* text, DefineList& list) {
  NoteQuoteFault(text, list);
  TextScanner scanner;
  scanner.SetText(text);
  std::string name, value;
  for (;;) {
    int delimiter = scanner.ScanWholeToken(name, false);
    if (name.empty()) return;
    // A value given to an undefine is scanned past and ignored.
    if (delimiter == '=') delimiter = scanner.ScanWholeToken(value, false);
    for (int i = 0; i < list.count; ++i) {
      DefineEntry& e = list.entries[i];
      // Only the first entry still defined with that name is removed. A name defined twice needs
      // two undefines.
      if (!e.removed && list.Name(e) == name) {
        e.removed = true;
        break;
      }
    }
    if (delimiter == kScanEndOfLine) return;
  }
}

void MergeDefineLevels(const CommandContext& ctx, ListText defines, ListText undefines,
                       DefineList& list) {
  auto level = [&](const OptionBlock& b) {
    ParseDefineList(defines(b).c_str(), list);
    ApplyUndefineList(undefines(b).c_str(), list);
  };
  // At the target level only defines are read; its undefine text is not applied.
  ParseDefineList(defines(ctx.g_WorkOptions).c_str(), list);
  if (ctx.IsGroupNode()) {
    level(ctx.g_ParentOptions);
  } else if (ctx.IsFileNode()) {
    // A file whose group has no block of its own would only see a target copy with emptied lists,
    // so that level is skipped.
    if (ctx.g_pCmdGroupOptions) level(ctx.g_ParentOptions);
    level(ctx.g_TargetLevelOptions);
  }
}

std::string DefineArgument(std::string_view option, std::string_view name, std::string_view value) {
  std::string s = std::string(option) + std::string(name);
  // A name taken from quotes may hold what the split reads: the whole
  // argument is quoted then.
  if (name.find_first_of(" \t\r\n\"") != std::string_view::npos)
    return QuotedCommandLinePart(value.empty() ? s : s + "=" + std::string(value));
  // Example: option "-D", name "X" and value "a b" give "-DX=" followed by the quoted "a b". Value
  // "1" gives "-DX=1".
  if (value.empty()) return s;
  if (value.find_first_of(" \t\"'\\") == std::string_view::npos) return s + "=" + std::string(value);
  return s + "=" + QuotedCommandLinePart(value);
}

void NoteDroppedEntries(CommandContext& ctx, const DefineList& list, const char* listName) {
  // The first note of a line wins. A full list is preferred over a quote fault in the same list.
  if (!ctx.g_droppedListEntries.list.empty()) return;
  if (list.full) ctx.g_droppedListEntries = {listName, list.firstDropped, std::string()};
  else if (!list.fault.empty()) ctx.g_droppedListEntries = {listName, std::string(), list.fault};
}

namespace {

// Appends the surviving entries as "head" entry{,entry} ")"; the value
// is written after '=' between the given quotes.
void AppendEntries(CommandContext& ctx, const char* head, const DefineList& list,
                   const char* quote, const char* listName) {
  NoteDroppedEntries(ctx, list, listName);
  // With no surviving entries, no control is written at all, not even an empty "DEFINE ()".
  if (list.Surviving() == 0) return;
  std::string text(head);
  bool first = true;
  for (int i = 0; i < list.count; ++i) {
    const DefineEntry& e = list.entries[i];
    if (e.removed) continue;
    if (!first) text += ',';
    first = false;
    text += list.Name(e);
    // Example: entries A and B=1 give DEFINE (A,B="1"). SET passes empty quotes and gives SET
    // (A,B=1).
    if (!list.Value(e).empty()) {
      text += '=';
      text += quote;
      text += list.Value(e);
      text += quote;
    }
  }
  text += ')';
  ctx.AppendControl(text);
}

}  // namespace

void AppendDefineControl(CommandContext& ctx, const DefineList& list) {
  AppendEntries(ctx, "DEFINE (", list, "\"", "Define");
}

void AppendDefineLevels(CommandContext& ctx, ListText defines, ListText undefines) {
  DefineList list;
  MergeDefineLevels(ctx, defines, undefines, list);
  AppendDefineControl(ctx, list);
}

void AppendSetLevels(CommandContext& ctx, std::span<const std::string_view> leading,
                     ListText sets, ListText resets) {
  DefineList list;
  // Leading names go in before the target's sets and count toward the list's limits. Resets at the
  // group or file level can remove them.
  for (std::string_view name : leading) list.Add(name, {});
  MergeDefineLevels(ctx, sets, resets, list);
  AppendEntries(ctx, "SET (", list, "", "Set");
}

void AppendIncdirControl(CommandContext& ctx, OptString targetText, OptString groupText,
                         OptString nodeText) {
  OptString added[3];
  int count = 0;
  std::string text("INCDIR(");
  // The order is node, group, target. A level whose stored text is the same as an earlier one,
  // such as an inherited copy, is skipped. A file with no block of its own therefore gives
  // INCDIR(group;target). The three slots of added are enough for the three inputs.
  for (OptString s : {nodeText, groupText, targetText}) {
    if (s.empty()) continue;
    bool seen = false;
    for (int i = 0; i < count; ++i) seen = seen || added[i].SameStored(s);
    if (seen) continue;
    if (count) text += ';';
    text += s.view();
    added[count++] = s;
  }
  if (count == 0) return;
  text += ')';
  ctx.AppendControl(text);
}

void AppendIncdirLevels(CommandContext& ctx, ListText includes) {
  OptString target = includes(ctx.g_WorkOptions);
  // A group node's own includes are in g_ParentOptions; only a file node has a separate node
  // level.
  OptString group = ctx.IsGroupNode() || ctx.IsFileNode() ? includes(ctx.g_ParentOptions) : OptString();
  OptString node = ctx.IsFileNode() ? includes(ctx.g_TargetLevelOptions) : OptString();
  AppendIncdirControl(ctx, target, group, node);
}

void AppendMiscLevels(CommandContext& ctx, ListText misc) {
  OptString target = misc(ctx.g_WorkOptions);
  // AppendControl appends nothing for an empty text, so empty levels add nothing.
  ctx.AppendControl(target.view());
  if (!ctx.IsGroupNode() && !ctx.IsFileNode()) return;
  OptString group = misc(ctx.g_ParentOptions);
  if (!group.SameStored(target)) ctx.AppendControl(group.view());
  if (!ctx.IsFileNode()) return;
  OptString node = misc(ctx.g_TargetLevelOptions);
  // A file's text is skipped when it is the same stored text as the target's or the group's.
  if (!node.SameStored(target) && !node.SameStored(group)) ctx.AppendControl(node.view());
}

}  // namespace pm2
