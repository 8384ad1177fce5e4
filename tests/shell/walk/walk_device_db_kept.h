// The Device Database editor judged against what the walk typed: a device's
// row given a new description, then Cancel: the database file keeps every
// byte; given one, then OK: the file read back holds that description in
// that row and every other row as it was, and the editor opened again shows
// the row so. The file is read as the walk reads it (its records, below),
// never through the program's own reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "walk_device_kept.h"

namespace pm2::test {

// A device of a database file: its vendor, name, family and description.
struct DeviceDbRow {
  std::string vendor, device, description;
  unsigned family = 0;
  bool operator==(const DeviceDbRow&) const = default;
  DeviceRow Row() const { return {vendor, device}; }
};

// The devices a database file's bytes list, in their order. The file is a
// run of records: a type byte, a 16-bit length (low byte first) of what
// follows, the record's bytes, the last one a check byte. A device is a
// begin record (0xFD), field records (0xFC: a field byte, then its value:
// 1 vendor, 2 device and 4 description as a 16-bit length and the text;
// 3 the family as a 16-bit number; 5 an option), and an end record (0xFB).
// Reading stops at the database's end (0x8A) or a record cut short.
inline std::vector<DeviceDbRow> DeviceDbRows(const std::string& bytes) {
  std::vector<DeviceDbRow> out;
  DeviceDbRow row;
  const auto at = [&](size_t i) { return unsigned(static_cast<unsigned char>(bytes[i])); };
  for (size_t pos = 0; pos + 3 <= bytes.size();) {
    const unsigned type = at(pos), length = at(pos + 1) | at(pos + 2) << 8;
    const size_t body = pos + 3, end = body + length;
    if (type == 0x8A || end > bytes.size() || length == 0) break;
    if (type == 0xFD) row = {};
    if (type == 0xFB) out.push_back(row);
    if (type == 0xFC && length >= 2) {
      const unsigned field = at(body);
      if (field == 3 && length >= 4) row.family = at(body + 1) | at(body + 2) << 8;
      if ((field == 1 || field == 2 || field == 4) && length >= 4) {
        const size_t n = at(body + 1) | at(body + 2) << 8;
        const std::string text = body + 3 + n <= end - 1 ? bytes.substr(body + 3, n) : std::string();
        (field == 1 ? row.vendor : field == 2 ? row.device : row.description) = text;
      }
    }
    pos = end;
  }
  return out;
}

// What the road saw: the file's bytes before, the row changed then Cancel
// and the file after it; the row changed then OK, the description typed,
// the file's devices before and after it; the description the editor
// opened again shows for the row.
struct DeviceDbChoices {
  std::string before, afterCancel;
  DeviceRow cancelled, chosen;
  std::string typed;
  std::vector<DeviceDbRow> rowsBefore, rowsAfter;
  std::string reopened;
};

inline std::string JudgeDeviceDbEdited(const DeviceDbChoices& c) {
  const std::string asked = "Device Database: the row " + c.chosen.Named() + " given the description '" + c.typed + "'";
  if (c.afterCancel != c.before) {
    size_t at = 0;
    while (at < c.before.size() && at < c.afterCancel.size() && c.before[at] == c.afterCancel[at]) ++at;
    return "Device Database: the row " + c.cancelled.Named() + " changed, then Cancel: the database file changed (" +
           std::to_string(c.before.size()) + " bytes, now " + std::to_string(c.afterCancel.size()) +
           ", the first difference at byte " + std::to_string(at) + ")";
  }
  if (c.rowsAfter.size() != c.rowsBefore.size())
    return asked + ", then OK: the database file lists " + std::to_string(c.rowsAfter.size()) + " devices (it listed " +
           std::to_string(c.rowsBefore.size()) + ")";
  for (size_t i = 0; i < c.rowsAfter.size(); ++i) {
    const DeviceDbRow& was = c.rowsBefore[i];
    const DeviceDbRow& is = c.rowsAfter[i];
    const bool chosen = was.Row() == c.chosen;
    DeviceDbRow due = was;
    if (chosen) due.description = c.typed;
    if (is == due) continue;
    if (is.Row() != was.Row())
      return asked + ", then OK: the database file's device " + std::to_string(i + 1) + " is " + is.Row().Named() +
             " (it was " + was.Row().Named() + ")";
    return asked + ", then OK: the database file holds the description '" + is.description + "' for " +
           (chosen ? std::string("it") : "the row " + was.Row().Named() + " (it held '" + was.description + "')");
  }
  if (c.reopened != c.typed)
    return asked + ", then OK: the editor opened again shows the description '" + c.reopened + "'";
  return {};
}

}  // namespace pm2::test
