/*
 * Holds the rows of a watch window or a locals window as a tree: top-level rows in m_rows own
 * their children, and each child points back to its parent. Values come from the driver through
 * DbgControl: kDbgCtlWatchEval for one row, kDbgCtlLocals for the locals' names,
 * kDbgCtlWatchMembers for a struct's members. Format turns each answer into text and flags. A
 * watch window keeps one placeholder row last for typing a new expression and keeps its
 * expressions across ClearValues, while a locals window rebuilds its rows when the scope changes.
 * An answer of kDbgEvalNotAnsweredYet leaves the shown rows as they are.
 */
#include "debugger/model/watch_model.h"

#include <cstdlib>
#include <cstring>

#include "debugger/model/watch_format.h"
#include "project/edit/stored_setters.h"

namespace pm2 {

namespace {

constexpr int kStringMax = 150;  // characters of a string shown after an address

// Arrays and pointers share kDbgTypePointer; isArray tells them apart.
bool IsArray(const DbgWatchValue& v) { return v.code == kDbgTypePointer && v.isArray; }
bool IsPointer(const DbgWatchValue& v) { return v.code == kDbgTypePointer && !v.isArray; }

// Climbs the parent chain to the top-level row; null stays null.
WatchItem* TopOf(WatchItem* row) {
  while (row && row->parent) row = row->parent;
  return row;
}

// Depth first: each row, then its children only while it is expanded.
void AddVisible(const std::vector<std::unique_ptr<WatchItem>>& rows, std::vector<WatchItem*>* out) {
  for (const auto& r : rows) {
    out->push_back(r.get());
    if (r->expanded) AddVisible(r->children, out);
  }
}

}  // namespace

WatchModel::WatchModel(bool locals, DebugInterface* const* record, WatchEnvironment env)
    : m_locals(locals), m_record(record), m_env(std::move(env)) {}

// Needs the record, its active flag and DbgControl together.
bool WatchModel::Active() const {
  const DebugInterface* r = Record();
  return r && (r->flags & kDbgFlagActive) && r->DbgControl;
}

std::vector<WatchItem*> WatchModel::VisibleRows() const {
  std::vector<WatchItem*> out;
  AddVisible(m_rows, &out);
  return out;
}

WatchItem* WatchModel::PlaceholderRow() const {
  for (const auto& r : m_rows)
    if (r->placeholder) return r.get();
  return nullptr;
}

// Adds at most one placeholder, never in locals. Appended last, it stays the final top-level row.
// Radix 255 marks it for SetContextRow, and kWatchNoValue keeps UpdateRow from evaluating it.
void WatchModel::AddPlaceholder() {
  if (m_locals || PlaceholderRow()) return;
  auto row = std::make_unique<WatchItem>();
  row->name = kWatchPlaceholder;
  row->radix = 255;
  row->flags = kWatchNoValue | kWatchTopLevel;
  row->placeholder = true;
  m_rows.push_back(std::move(row));
  ++m_structure;
}

// Forgets the context row, makes sure a watch window has its placeholder, then evaluates.
void WatchModel::Attach() {
  m_context = nullptr;
  AddPlaceholder();
  Refresh();
}

// Locals lose all rows; with m_lastCount at 0 the next Refresh rebuilds them. Watch rows keep
// name, expression and radix and stay marked failed until evaluated.
void WatchModel::ClearValues() {
  m_context = nullptr;
  m_lastScope = 0;
  m_lastCount = 0;
  ++m_structure;
  if (m_locals) {
    m_rows.clear();
    return;
  }
  // A watch window keeps the user's expressions: only their values go,
  // and the next refresh evaluates them again.
  for (auto& row : m_rows) {
    if (row->placeholder) continue;
    row->children.clear();
    row->expanded = false;
    row->value.clear();
    row->type = DbgWatchValue{};
    row->flags = kWatchTopLevel | kWatchFailed;
  }
}

// Unlike ClearValues, also drops the watch expressions, leaving only a fresh placeholder.
void WatchModel::Rebuild() {
  m_rows.clear();
  ClearValues();
  AddPlaceholder();
}

// Strips leading spaces and a leading backquote, then adds the radix suffix back for radix 10 or
// 16. Rows left empty are skipped.
std::vector<std::string> WatchModel::Expressions() const {
  std::vector<std::string> out;
  for (const auto& r : m_rows) {
    if (r->placeholder) continue;
    std::string text = r->name;
    const std::size_t b = text.find_first_not_of(' ');
    text = b == std::string::npos ? std::string() : text.substr(b);
    if (!text.empty() && text[0] == '`') text.erase(0, 1);
    // The radix chosen for the row is kept with its expression.
    if (!text.empty() && (r->radix == 10 || r->radix == 16)) text = WithRadixSuffix(text, r->radix);
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

// An empty refusal text accepts; any other refusal beeps and is passed to the environment's say.
bool WatchModel::Keepable(const std::string& text) const {
  const std::string why = DebugWindowTextRefusal(DebugWindowText::kWatchRow, text);
  if (why.empty()) return true;
  Beep();
  if (m_env.say) m_env.say(why);
  return false;
}

// The placeholder turns into the new row, so the expression lands at the end and a fresh
// placeholder follows it. Without a radix suffix the row's radix is 0, which Evaluate sends as -1.
bool WatchModel::AddExpression(const std::string& expression) {
  if (!Keepable(expression)) return false;
  AddPlaceholder();
  WatchItem* row = PlaceholderRow();
  row->placeholder = false;
  row->children.clear();
  // The name shows the expression; its radix suffix is the row's radix.
  row->name = StripRadixSuffix(expression);
  row->expression = row->name;
  const int radix = RadixOfSuffix(expression);
  row->radix = uint8_t(radix < 0 ? 0 : radix);
  row->flags = kWatchTopLevel;
  row->value.clear();
  if (Active()) Evaluate(row);
  AddPlaceholder();
  ++m_structure;
  return true;
}

// ------------------------------------------------------------------ evaluation

void WatchModel::StoreValue(WatchItem* row, const std::string& text) {
  // Compares the old text with the new before storing, so the changed flag reflects this update
  // only.
  if (WatchValueChanged(row->value, text))
    row->flags |= kWatchChanged;
  else
    row->flags &= uint8_t(~kWatchChanged);
  row->value = text;
}

void WatchModel::Evaluate(WatchItem* row) {
  DebugInterface* r = Record();
  DbgWatchValue v{};
  v.expression = row->expression.c_str();
  // Only radix 10 and 16 are sent; any other row radix goes as -1. In locals, a window radix set
  // through SetRadix wins.
  int radix = row->radix == 10 || row->radix == 16 ? row->radix : -1;
  if (m_locals && (m_windowRadix == 10 || m_windowRadix == 16)) radix = m_windowRadix;
  v.radix = radix;
  v.targetCode = 0xFF;
  // Without DbgControl the answer counts as the failure 1.
  const intptr_t answer = r && r->DbgControl ? r->DbgControl(kDbgCtlWatchEval, reinterpret_cast<intptr_t>(&v), 0) : 1;
  // Not answered yet: the row shows what it showed (the driver says when
  // to read again), not a failure for a moment.
  if (answer == kDbgEvalNotAnsweredYet) return;
  if (answer != 0) {
    // Children are dropped and m_structure raised only when the row was not already failed. A
    // failed row is closed and neither editable nor expandable.
    if (!(row->flags & kWatchFailed)) row->children.clear(), ++m_structure;
    row->flags = uint8_t((row->flags | kWatchFailed) & ~(kWatchNoValue | kWatchEditable | kWatchExpandable));
    row->expanded = false;
    // A driver that refused the expression said why in the text.
    StoreValue(row, WatchNotEvaluatedText(std::string(v.text, strnlen(v.text, sizeof v.text))));
    return;
  }
  row->flags &= uint8_t(~(kWatchFailed | kWatchNoValue));
  if (v.outOfScope) {
    row->flags |= kWatchOutScope;
    StoreValue(row, kWatchOutOfScopeText);
    return;
  }
  // Back in scope: the new value is no change.
  if ((row->flags & kWatchOutScope) || row->value == kWatchOutOfScopeText) row->value.clear();
  row->flags &= uint8_t(~kWatchOutScope);
  Format(row, v);
}

void WatchModel::Format(WatchItem* row, const DbgWatchValue& v) {
  DebugInterface* r = Record();
  // The type counts as changed when any part differs or no value was shown yet. Only then are
  // children, edit and expand flags worked out again, so a value change alone keeps an opened row
  // open.
  const bool typeChanged = row->type.code != v.code || row->type.isArray != v.isArray ||
                           row->type.targetCode != v.targetCode || row->type.count != v.count ||
                           std::strcmp(row->type.tag, v.tag) != 0 || row->value.empty();
  row->type = v;
  // The stored copy drops the pointer into row->expression's buffer.
  row->type.expression = nullptr;
  if (typeChanged) {
    if (!row->children.empty()) ++m_structure;
    row->children.clear();
    row->expanded = false;
    row->flags &= uint8_t(~(kWatchEditable | kWatchExpandable));
    // Structs, unions and arrays open but aren't edited. Pointers are edited, and open only when
    // their target code is known (neither 0 nor 0xFF). Everything else is edited.
    if (IsArray(v) || v.code == kDbgTypeUnion || v.code == kDbgTypeStruct) {
      row->flags |= kWatchExpandable;
    } else if (IsPointer(v)) {
      row->flags |= kWatchEditable;
      if (v.targetCode != 0 && v.targetCode != 0xFF) row->flags |= kWatchExpandable;
    } else {
      row->flags |= kWatchEditable;
    }
  }
  std::string text;
  char buffer[1024];
  if (v.code == kDbgTypeUnion || v.code == kDbgTypeStruct) {
    text = std::string(v.code == kDbgTypeUnion ? "union " : "struct ") + (v.tag[0] ? v.tag : "<notag>") + " { ... }";
  } else if (IsArray(v)) {
    buffer[0] = '\0';
    if (r && r->DbgFormatAddress) r->DbgFormatAddress(0, v.address, 0, buffer);
    text = buffer;
    if (v.targetCode == kDbgTypeChar) {
      // The array's own characters, not what lies after its last one
      // ("buf[1]@5" is five).
      const int32_t most = v.count > 0 && v.count < uint32_t(kStringMax) ? int32_t(v.count) + 1 : kStringMax;
      char s[kStringMax + 1] = "";
      // A failed read shows no characters.
      if (r && r->DbgReadString && r->DbgReadString(s, v.address, most) < 0) s[0] = '\0';
      text += std::string(" []  ") + s;
    } else {
      text += " [ ... ]";
    }
  } else {
    text = v.text;
    if (IsPointer(v) && v.targetCode == kDbgTypeChar) {
      char s[kStringMax + 1] = "";
      if (r && r->DbgReadString && r->DbgReadString(s, v.address, kStringMax) >= 0) text += std::string(" ") + s;
    } else if (v.code == kDbgTypeChar) {
      char* end = nullptr;
      // Base 0 reads decimal, 0x-prefixed hex or leading-zero octal. Only a parsed, non-negative
      // code gets the character suffix.
      const long long code = std::strtoll(v.text, &end, 0);
      if (end != v.text && code >= 0) text += WatchCharSuffix(uint32_t(code));
    }
  }
  StoreValue(row, text);
}

void WatchModel::UpdateRow(WatchItem* row) {
  // The changed flag is cleared first so it marks only what this refresh changed. Rows without a
  // value, such as the placeholder, stop here.
  row->flags &= uint8_t(~kWatchChanged);
  if (row->flags & kWatchNoValue) return;
  // Members of an out-of-scope row are out of scope without asking the driver; other members take
  // their parent's radix before evaluating.
  if (row->parent && (row->parent->flags & kWatchOutScope)) {
    row->flags |= kWatchOutScope;
    StoreValue(row, kWatchOutOfScopeText);
  } else {
    if (row->parent) row->radix = row->parent->radix;
    Evaluate(row);
  }
  // An opened row whose members were not answered yet asks for them again.
  if (row->expanded && (row->flags & kWatchExpandable) && row->IsStructured() && !(row->flags & kWatchOutScope)) {
    Expand(row);
    return;
  }
  if (row->expanded)
    for (auto& c : row->children) UpdateRow(c.get());
}

// ------------------------------------------------------------------ refresh

WatchModel::LocalsAnswer WatchModel::QueryLocals(uint32_t* key, std::vector<std::string>* names) const {
  // Nothing is asked while the target executes. Names arrive packed in a fixed buffer, each ending
  // in a zero byte. Both count and the buffer's end bound the loop, and empty names are skipped.
  DebugInterface* r = Record();
  names->clear();
  *key = 0;
  if (!r || !r->DbgControl || (r->flags & kDbgFlagExecuting)) return LocalsAnswer::None;
  auto list = std::make_unique<DbgWatchNames>();
  const intptr_t answer = r->DbgControl(kDbgCtlLocals, reinterpret_cast<intptr_t>(list.get()), 0);
  if (answer == kDbgEvalNotAnsweredYet) return LocalsAnswer::NotYet;
  if (answer != 0) return LocalsAnswer::None;
  *key = list->key;
  const char* p = list->names;
  const char* end = list->names + sizeof list->names;
  for (uint32_t i = 0; i < list->count && p < end; ++i) {
    const std::size_t n = strnlen(p, std::size_t(end - p));
    if (n > 0) names->emplace_back(p, n);
    p += n + 1;
  }
  return LocalsAnswer::Given;
}

// Each name becomes a top-level row evaluated at once. The scope key and row count are kept so the
// next Refresh can tell whether the scope changed.
void WatchModel::RebuildLocals(uint32_t key, const std::vector<std::string>& names) {
  m_rows.clear();
  m_context = nullptr;
  ++m_structure;
  for (const std::string& name : names) {
    auto row = std::make_unique<WatchItem>();
    row->name = name;
    row->expression = name;
    row->flags = kWatchTopLevel;
    Evaluate(row.get());
    m_rows.push_back(std::move(row));
  }
  m_lastScope = key;
  m_lastCount = int(m_rows.size());
}

void WatchModel::Refresh() {
  // Does nothing while inactive or while EndValueEdit's assignment runs. A watch window without a
  // placeholder only gets one back this time.
  if (!Active() || m_assignDepth > 0) return;
  if (!m_locals && !PlaceholderRow()) {
    AddPlaceholder();
    return;
  }
  if (m_locals) {
    uint32_t key = 0;
    std::vector<std::string> names;
    const LocalsAnswer answer = QueryLocals(&key, &names);
    // Not answered yet: the page keeps its rows (and reads them again when
    // the driver says so), not an empty page for a moment.
    if (answer == LocalsAnswer::NotYet) return;
    if (answer == LocalsAnswer::None) names.clear(), key = 0;
    // Example: key 7 again with the same 3 names keeps the rows and re-evaluates them, so their
    // changed flags show. A new key, key 0 or another count rebuilds.
    if (key == 0 || key != m_lastScope || m_lastCount == 0 || int(names.size()) != m_lastCount) {
      RebuildLocals(key, names);
      return;
    }
  }
  // SetContextRow always stores a top-level row, so this updates that row and its opened children
  // only.
  if (m_context) {
    for (WatchItem* row = m_context; row; row = row->parent) UpdateRow(row);
    return;
  }
  // At most kWatchMaxRefreshRows top-level rows are updated; rows further down keep their values.
  int budget = kWatchMaxRefreshRows;
  for (auto& row : m_rows) {
    if (budget-- <= 0) break;
    UpdateRow(row.get());
  }
}

// ------------------------------------------------------------------ expansion

bool WatchModel::Expand(WatchItem* row) {
  if (!row) return false;
  // A row that can't be filled only opens when it already has children.
  if (!(row->flags & kWatchExpandable)) {
    row->expanded = !row->children.empty();
    return row->expanded;
  }
  // Cleared before filling so the row is filled once. Children's expressions wrap the parent's in
  // parentheses: (e)[0], *(e) or (e).member.
  row->flags &= uint8_t(~kWatchExpandable);
  const std::string base = "(" + row->expression + ")";
  auto add = [&](std::string name, std::string expression) {
    auto child = std::make_unique<WatchItem>();
    child->parent = row;
    child->name = std::move(name);
    child->expression = std::move(expression);
    child->radix = row->radix;
    child->type.targetCode = 0xFF;
    row->children.push_back(std::move(child));
  };
  if (IsArray(row->type)) {
    const std::vector<std::string> names = ArrayChildNames(row->type.count);
    for (std::size_t i = 0; i < names.size(); ++i)
      add(names[i], base + "[" + std::to_string(i) + "]");
  } else if (IsPointer(row->type)) {
    add("*" + row->name, "*" + base);
  } else if (row->IsStructured()) {
    DebugInterface* r = Record();
    auto list = std::make_unique<DbgWatchNames>();
    const intptr_t answer = r && r->DbgControl
                                ? r->DbgControl(kDbgCtlWatchMembers, reinterpret_cast<intptr_t>(row->expression.c_str()),
                                                reinterpret_cast<intptr_t>(list.get()))
                                : 1;
    if (answer == kDbgEvalNotAnsweredYet) {
      // Opened with its members owed: they are asked again at the next
      // refresh (the driver says when), not left out for good.
      row->flags |= kWatchExpandable;
      row->expanded = true;
      return true;
    }
    // A refused member list leaves the row opened with no children.
    if (answer == 0) {
      const char* p = list->names;
      const char* end = list->names + sizeof list->names;
      for (uint32_t i = 0; i < list->count && p < end; ++i) {
        const std::size_t n = strnlen(p, std::size_t(end - p));
        if (n > 0) add(std::string(p, n), base + "." + std::string(p, n));
        p += n + 1;
      }
    }
  }
  // New children are evaluated unless the row is out of scope; none shows as changed on first
  // sight.
  for (auto& c : row->children) {
    if (row->flags & kWatchOutScope) {
      c->flags |= kWatchOutScope;
      c->value = kWatchOutOfScopeText;
    } else {
      Evaluate(c.get());
    }
    c->flags &= uint8_t(~kWatchChanged);
  }
  row->expanded = true;
  ++m_structure;
  return true;
}

// ------------------------------------------------------------------ edits

bool WatchModel::MayEditName(const WatchItem* row) const {
  // Names are edited only on top-level watch rows while the driver is active.
  if (!row || m_locals || !Active() || !(row->flags & kWatchTopLevel) || row->parent) {
    Beep();
    return false;
  }
  return true;
}

bool WatchModel::EndNameEdit(WatchItem* row, const std::string& text) {
  if (!row) return false;
  // An empty name turns the placeholder back into its prompt text and deletes any other row.
  if (IsEmptyWatchName(text)) {
    if (row->placeholder) {
      row->name = kWatchPlaceholder;
      return true;
    }
    DeleteRow(row);
    return true;
  }
  if (!Keepable(text)) return false;
  // A text without a radix suffix keeps the radix chosen for the row.
  const int radix = RadixOfSuffix(text);
  // A suffix sets the radix. Without one, a former placeholder (radix 255) and rows without 10 or
  // 16 go to 0, while 10 or 16 stays.
  if (radix > 0)
    row->radix = uint8_t(radix);
  else if (row->placeholder || (row->radix != 10 && row->radix != 16))
    row->radix = 0;
  row->placeholder = false;
  row->children.clear();
  row->expanded = false;
  row->name = StripRadixSuffix(text);
  row->expression = row->name;
  row->value.clear();
  row->type = DbgWatchValue{};
  // The row is reset as new and evaluated, and its first value is not a change. A used placeholder
  // is replaced.
  row->flags = kWatchTopLevel;
  Evaluate(row);
  row->flags &= uint8_t(~kWatchChanged);
  AddPlaceholder();
  ++m_structure;
  return true;
}

bool WatchModel::AssignableExpression(const WatchItem* row, std::string* out) const {
  std::vector<const WatchItem*> chain;
  // The chain runs from the top-level row down to row. Each part says whether it is a struct or
  // union, or a pointer to one, for BuildAssignableExpression to join.
  for (const WatchItem* r = row; r; r = r->parent) chain.insert(chain.begin(), r);
  std::vector<WatchChainPart> parts;
  for (const WatchItem* r : chain) {
    WatchChainPart p;
    p.name = r->name;
    p.structOrUnion = r->IsStructured();
    p.pointerToStruct = r->type.code == kDbgTypePointer && !r->type.isArray &&
                        (r->type.targetCode == kDbgTypeStruct || r->type.targetCode == kDbgTypeUnion);
    parts.push_back(p);
  }
  return BuildAssignableExpression(parts, out);
}

bool WatchModel::MayEditValue(const WatchItem* row) const {
  if (!row || !Active() || !(row->flags & kWatchEditable)) {
    Beep();
    return false;
  }
  return true;
}

bool WatchModel::EndValueEdit(WatchItem* row, const std::string& text) {
  DebugInterface* r = Record();
  std::string target;
  if (!row || !r || !r->DbgAssign || (m_locals && (r->flags & kDbgFlagExecuting)) ||
      !AssignableExpression(row, &target)) {
    Beep();
    return false;
  }
  // Example: target s.x and text 5 send "s.x = 5" plus a newline, with its length. m_assignDepth
  // keeps Refresh from running during DbgAssign.
  const std::string line = target + " = " + text + "\n";
  ++m_assignDepth;
  const int32_t result = r->DbgAssign(line.c_str(), int32_t(line.size()));
  --m_assignDepth;
  if (result != 0) {
    Beep();
    return false;
  }
  if (m_env.assignmentDone) m_env.assignmentDone();
  return true;
}

bool WatchModel::DeleteRow(WatchItem* row) {
  // Only top-level watch rows other than the placeholder can be deleted. A context row that goes
  // is forgotten so m_context never points at a freed row.
  if (!row || m_locals || row->parent || row->placeholder) {
    Beep();
    return false;
  }
  for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
    if (it->get() == row) {
      if (m_context == row) m_context = nullptr;
      m_rows.erase(it);
      ++m_structure;
      AddPlaceholder();
      return true;
    }
  return false;
}

void WatchModel::SetContextRow(WatchItem* row) {
  m_context = TopOf(row);
  if (!m_context) return;
  const DebugInterface* r = Record();
  // The placeholder's radix 255 stands for the record's watchRadix.
  m_windowRadix = m_context->radix == 255 ? (r ? r->watchRadix : 0) : m_context->radix;
}

uint8_t WatchModel::WindowRadix() const {
  // Tries the window radix first, then the record's, then 10; only 10 or 16 count.
  if (m_windowRadix == 10 || m_windowRadix == 16) return m_windowRadix;
  const DebugInterface* r = Record();
  if (r && (r->watchRadix == 10 || r->watchRadix == 16)) return r->watchRadix;
  return 10;  // the drivers show numbers in decimal by default
}

void WatchModel::SetRadix(int radix) {
  // Ignored without a context row or for a radix other than 10 and 16. A watch row keeps the
  // radix. The context is forgotten after the refresh, so each SetRadix needs its own
  // SetContextRow first.
  if (!m_context || (radix != 10 && radix != 16)) return;
  m_windowRadix = uint8_t(radix);
  if (!m_locals && !m_context->placeholder) m_context->radix = uint8_t(radix);
  Refresh();
  m_context = nullptr;
}

}  // namespace pm2
