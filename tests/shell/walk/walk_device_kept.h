// Select Device judged against the row the walk chose in the device
// sheet's tree (the device's row and its vendor's, as the tree names them):
// after Cancel the project file read back keeps the device it held before;
// after OK it holds the row chosen, and the sheet opened again shows that
// row selected. The project file is read as the walk reads it (the current
// target's "Device" and "Vendor" lines), never the program's own record.
#pragma once

#include <string>

#include "walk_typed_texts.h"

namespace pm2::test {

// A device as a row of the sheet's tree names it, or as the project file's
// lines for the target hold it.
struct DeviceRow {
  std::string vendor, device;
  bool operator==(const DeviceRow&) const = default;
  std::string Named() const { return "'" + vendor + "/" + device + "'"; }
};

// The device a project file's text holds for target `target`, as the walk
// reads its "Vendor" and "Device" lines in the target's options.
inline DeviceRow DeviceInFile(const std::string& fileText, const std::string& target) {
  const std::string block = "Target '" + target + "'";
  bool found = false;
  return {StoredValue(fileText, block, "Vendor", &found, target), StoredValue(fileText, block, "Device", &found, target)};
}

// What the road saw: the device the project file held before (`kept`), the
// row chosen then Cancel and the file after it, the row chosen then OK and
// the file after it, and the row the sheet opened again shows selected.
struct DeviceChoices {
  DeviceRow kept, cancelled, afterCancel, chosen, afterOk, reopened;
};

inline std::string JudgeDeviceChosen(const DeviceChoices& c) {
  if (c.afterCancel != c.kept)
    return "Select Device: the row " + c.cancelled.Named() + " chosen, then Cancel: the project file holds " +
           c.afterCancel.Named() + " for the target (it held " + c.kept.Named() + ")";
  if (c.afterOk != c.chosen)
    return "Select Device: the row " + c.chosen.Named() + " chosen, then OK: the project file holds " +
           c.afterOk.Named() + " for the target (it held " + c.kept.Named() + ")";
  if (c.reopened != c.chosen)
    return "Select Device: the row " + c.chosen.Named() + " chosen, then OK: the sheet opened again shows " +
           c.reopened.Named() + " selected";
  return {};
}

}  // namespace pm2::test
