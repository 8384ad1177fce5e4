/*
 * Shows the devices of one of several device databases as a vendor/device tree, with the chosen
 * device's fields, toolsets and extended-tool boxes. DeviceSelector owns the loaded database m_db,
 * and every tree row carries a pointer into it, so each reload is followed by FillTree. m_filling
 * tells OnNotify to ignore selection changes the code makes itself. On the options page a choice
 * is written into the target at once and deviceApplied is emitted. DeviceSheet puts the selector
 * in an OK/Cancel dialog, and its caller copies the choice with ApplyTo. ChooseDatabaseDialog only
 * asks for a database index.
 */
#include "project/dialogs/device_selection.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

#include "project/dialogs/dialog_services.h"
#include "project/dialogs/tree_icons.h"
#include "project/model/device_strings.h"
#include "project/model/project_records.h"

namespace pm2 {

namespace {

// The default reader. An index outside the list gives kDeviceDbCannotOpen without touching `db`;
// any other index reads that entry's path.
int ReadFile(const std::vector<TitledPath>& paths, int index, DeviceDatabase& db) {
  if (index < 0 || index >= int(paths.size())) return kDeviceDbCannotOpen;
  return db.Read(paths[index].path);
}

}  // namespace

DeviceSelector::DeviceSelector(const std::vector<TitledPath>& databases, int armSelect, TargetRec* target,
                               Mode mode, QWidget* parent, DatabaseReader reader)
    : QWidget(parent), m_paths(databases), m_armSelect(armSelect), m_target(target), m_mode(mode),
      m_reader(std::move(reader)), m_db(kPoolDeviceDb) {
  UseDialogFont(this);
  resize(560, 400);
  // With no reader given, the default reads from the member copy m_paths, not the constructor's
  // argument, so the lambda stays valid for the selector's whole life.
  if (!m_reader) m_reader = [this](int index, DeviceDatabase& db) { return ReadFile(m_paths, index, db); };

  auto* dbLabel = new QLabel("Database:", this);
  dbLabel->setGeometry(10, 10, 70, 22);
  m_databases = new QComboBox(this);
  m_databases->setGeometry(80, 10, 230, 22);
  for (const TitledPath& p : m_paths) m_databases->addItem(FromLocal(p.title));
  // With one database (or none) there is nothing to switch to, so the combo stays disabled.
  m_databases->setEnabled(m_paths.size() > 1);
  // The database row is shown only on the options page. The sheet hides it and shifts the controls
  // below by dy.
  dbLabel->setVisible(mode == kOptionsPage);
  m_databases->setVisible(mode == kOptionsPage);

  // Without the database row (sheet) everything moves up by its height.
  const int dy = mode == kSheet ? -30 : 0;
  auto* vendorL = new QLabel("Vendor:", this);
  vendorL->setGeometry(10, 40 + dy, 60, 18);
  m_vendor = new QLabel(this);
  m_vendor->setGeometry(70, 40 + dy, 240, 18);
  auto* deviceL = new QLabel("Device:", this);
  deviceL->setGeometry(10, 60 + dy, 60, 18);
  m_device = new QLabel(this);
  m_device->setGeometry(70, 60 + dy, 240, 18);
  auto* familyL = new QLabel("Family:", this);
  familyL->setGeometry(10, 80 + dy, 60, 18);
  m_family = new QLabel(this);
  m_family->setGeometry(70, 80 + dy, 120, 18);
  auto* toolsetL = new QLabel("Toolset:", this);
  toolsetL->setGeometry(320, 40 + dy, 60, 22);
  m_toolsets = new QComboBox(this);
  m_toolsets->setGeometry(380, 40 + dy, 170, 22);

  m_tree = new SECTreeCtrl(this, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  // The frame's top moves with dy but its bottom does not: in the sheet (dy = -30) it starts at 74
  // with height 316, still ending at 390.
  PlaceInSunkenFrame(this, 10, 104 + dy, 220, 286 - dy, m_tree);
  m_tree->SetNotifyListener(this);
  m_tree->SetImages(ImageListKind::Normal, DeviceTreeImages());

  auto* descBox = new QGroupBox("Description", this);
  // Same as the tree frame: the sheet gives 70 and 260, and the box ends at 330 in both modes.
  descBox->setGeometry(240, 100 + dy, 310, 230 - dy);
  m_description = new QPlainTextEdit(descBox);
  m_description->setReadOnly(true);
  m_description->setGeometry(8, 20, 294, 202 - dy);

  m_linker = new QCheckBox("Use Extended Linker (NX51) instead of NB51", this);
  m_linker->setGeometry(236, 340, 322, 20);
  m_assembler = new QCheckBox("Use Extended Assembler (WX51) instead of W51", this);
  m_assembler->setGeometry(236, 364, 322, 20);
  // The boxes stay hidden until ShowEntry shows a device for which ShowsExtendedToolBoxes holds.
  m_linker->hide();
  m_assembler->hide();

  connect(m_linker, &QCheckBox::clicked, this, &DeviceSelector::OnToolBoxes);
  connect(m_assembler, &QCheckBox::clicked, this, &DeviceSelector::OnToolBoxes);
  connect(m_toolsets, &QComboBox::activated, this, &DeviceSelector::OnToolsetChosen);
  // Switching databases reloads the tree and reselects the target's current device. If that device
  // is absent, the labels keep what FillTree showed for the first row.
  connect(m_databases, &QComboBox::activated, this, [this](int index) {
    LoadDatabase(index);
    if (m_target) SelectDevice(m_target->VENDOR.str(), m_target->DEVICE.str());
  });

  // Without a target, vendor and device are empty strings.
  const std::string vendor = m_target ? m_target->VENDOR.str() : std::string();
  const std::string device = m_target ? m_target->DEVICE.str() : std::string();
  // Only the database finally kept may report a failure: the others were
  // merely searched for the target's device.
  int result = kDeviceDbCannotOpen;
  int lastIndex = 0;
  // ChooseDatabaseFor may call the reader several times. This wrapper keeps only the last call's
  // index and result, which belong to the database kept. It captures locals by reference, which
  // holds because it is used only within this constructor.
  DatabaseReader recording = [&](int index, DeviceDatabase& db) {
    lastIndex = index;
    return result = m_reader(index, db);
  };
  m_dbIndex = ChooseDatabaseFor(int(m_paths.size()), recording, m_db, vendor, device);
  m_databases->setCurrentIndex(m_dbIndex);
  // An index past the list leaves the message without a path.
  const std::string lastPath = lastIndex < int(m_paths.size()) ? m_paths[lastIndex].path : std::string();
  // A failed read's message gets the database's own last read error appended by WithReadError.
  if (result != kDeviceDbOk) RefuseWithMessage(WithReadError(DeviceDatabase::ResultText(result, lastPath)));
  // A database cut short lists only the devices before the cut: said, as
  // the devices after it are missing from the tree.
  else if (!m_db.CutShort().empty()) RefuseWithMessage(m_db.CutShortText(lastPath));
  // The tree is filled even after a failed read, from whatever m_db then holds.
  FillTree();
  if (m_target) SelectDevice(vendor, device);
}

// The tree's row data points into m_db's entries, which are freed here.
DeviceSelector::~DeviceSelector() { m_db.Free(); }

// Returns the text unchanged when there is no read error. Otherwise it returns e.g. "cannot
// open\nno such file." for the error "no such file".
std::string DeviceSelector::WithReadError(const std::string& text) const {
  return m_db.LastReadError().empty() ? text : text + "\n" + m_db.LastReadError() + ".";
}

// m_dbIndex follows the request even when the read fails. Failures are reported as in the
// constructor.
void DeviceSelector::LoadDatabase(int index) {
  m_dbIndex = index;
  const int result = m_reader(index, m_db);
  const std::string path = index < int(m_paths.size()) ? m_paths[index].path : "";
  if (result != kDeviceDbOk) RefuseWithMessage(WithReadError(DeviceDatabase::ResultText(result, path)));
  else if (!m_db.CutShort().empty()) RefuseWithMessage(m_db.CutShortText(path));
  FillTree();
}

// m_filling makes OnNotify ignore the selection changes from clearing and inserting rows. m_chosen
// is cleared because it points at an entry of the old list. Vendor rows carry their vendor entry
// with image 0, and device rows their entry with image 2 under it.
void DeviceSelector::FillTree() {
  m_filling = true;
  m_chosen = nullptr;
  m_tree->DeleteAllItems();
  for (const VendorNode& node : GroupDevicesByVendor(m_db)) {
    HTREEITEM v = InsertTreeRow(m_tree, node.vendor->vendor.str(), nullptr, 0, std::intptr_t(node.vendor));
    for (DeviceDbEntry* e : node.devices) InsertTreeRow(m_tree, e->device.str(), v, 2, std::intptr_t(e));
  }
  m_filling = false;
  // The tree marks its first row as the current one: the labels show what
  // the tree shows selected (a vendor row names only its vendor).
  HTREEITEM current = m_tree->GetCaretItem();
  // An empty tree has no current row, so null is passed and every label is cleared.
  ShowEntry(current ? reinterpret_cast<const DeviceDbEntry*>(m_tree->GetItemData(current)) : nullptr);
}

// Searches only device rows under each vendor row, and the first match wins. The programmatic
// expand and select run under m_filling so no device options get applied. ShowEntry is then called
// directly. With no match it returns false and leaves the tree and labels as they were.
bool DeviceSelector::SelectDevice(const std::string& vendor, const std::string& device) {
  for (HTREEITEM v = m_tree->GetRootItem(); v; v = m_tree->GetNextSiblingItem(v)) {
    for (HTREEITEM d = m_tree->GetChildItem(v); d; d = m_tree->GetNextSiblingItem(d)) {
      auto* e = reinterpret_cast<const DeviceDbEntry*>(m_tree->GetItemData(d));
      if (!e || !DeviceMatches(*e, vendor, device)) continue;
      m_filling = true;
      m_tree->Expand(v, TVE_EXPAND);
      m_tree->SelectItem(d);
      m_tree->EnsureVisible(d);
      m_filling = false;
      ShowEntry(e);
      return true;
    }
  }
  return false;
}

void DeviceSelector::ShowEntry(const DeviceDbEntry* e) {
  // A vendor row's entry carries kDeviceVendorNode: it fills only the vendor label and offers no
  // toolsets.
  const bool device = e && !(e->nFlags & kDeviceVendorNode);
  m_chosen = device ? e : nullptr;
  m_vendor->setText(e ? FromLocal(e->vendor.str()) : QString());
  m_device->setText(device ? FromLocal(e->device.str()) : QString());
  m_family->setText(device ? DeviceFamilyName(e->nFamily) : "");
  m_description->setPlainText(device ? FromLocal(e->description.str()) : QString());
  m_toolsets->clear();
  if (device) {
    // Only the options page passes the target's toolset to the choices; the sheet passes -1.
    const int targetToolset = (m_mode == kOptionsPage && m_target) ? m_target->toolset : -1;
    for (const ToolsetChoice& c : ToolsetChoicesFor(e->nFamily, m_armSelect, targetToolset)) {
      m_toolsets->addItem(c.text, int(c.toolset));
      // The target's toolset becomes current when offered. Otherwise the combo keeps the first
      // item, which Qt makes current on the first add.
      if (m_target && c.toolset == m_target->toolset) m_toolsets->setCurrentIndex(m_toolsets->count() - 1);
    }
  }
  const bool boxes = device && ShowsExtendedToolBoxes(*e);
  m_linker->setVisible(boxes);
  m_assembler->setVisible(boxes);
  // The checks are loaded from the target only when the boxes are shown and it has options;
  // otherwise they keep their last state.
  if (boxes && m_target && m_target->pOpts) {
    const uint32_t fl = m_target->pOpts->t51.T51FL;
    m_linker->setChecked(fl & kT51UseNx51);
    m_assembler->setChecked(fl & kT51UseWx51);
  }
  // The assembler choice is offered only while the extended linker is chosen.
  m_assembler->setEnabled(m_linker->isChecked());
}

int DeviceSelector::ChosenToolset() const {
  // -1 when no toolset is listed, as for a vendor row or a device with no choices.
  return m_toolsets->currentIndex() >= 0 ? m_toolsets->currentData().toInt() : -1;
}

NotifyResult DeviceSelector::OnNotify(NotifyHeader& hdr) {
  // Only user selection changes count; those made while filling or selecting are ignored.
  if (hdr.code != TVN_SELCHANGED || m_filling) return 0;
  auto& nm = reinterpret_cast<NMTREEVIEW&>(hdr);
  auto* e = reinterpret_cast<const DeviceDbEntry*>(m_tree->GetItemData(nm.itemNew.hItem));
  ShowEntry(e);
  // On the options page a device choice takes effect at once; the sheet waits for ApplyTo.
  if (m_mode == kOptionsPage && m_chosen && m_target) {
    ApplyDeviceOptions(m_target, uint16_t(ChosenToolset()), m_chosen);
    emit deviceApplied();
  }
  return 0;
}

void DeviceSelector::OnToolsetChosen() {
  if (m_mode == kOptionsPage && m_chosen && m_target) {
    ApplyDeviceOptions(m_target, uint16_t(ChosenToolset()), m_chosen);
    emit deviceApplied();
  }
}

void DeviceSelector::OnToolBoxes() {
  // Unchecking the linker also clears and disables the assembler, so the assembler flag is never
  // left set alone.
  if (!m_linker->isChecked()) m_assembler->setChecked(false);
  m_assembler->setEnabled(m_linker->isChecked());
  // The sheet does not write here; ApplyTo copies both boxes after OK.
  if (m_mode == kOptionsPage && m_target && m_target->pOpts) {
    uint32_t& fl = m_target->pOpts->t51.T51FL;
    fl = ApplyExtendedToolBoxes(fl, m_linker->isChecked(), m_assembler->isChecked());
    emit deviceApplied();
  }
}

// ---------------------------------------------------------------- sheet

DeviceSheet::DeviceSheet(const std::vector<TitledPath>& databases, int armSelect, TargetRec* target,
                         QWidget* parent, DatabaseReader reader)
    : QDialog(parent) {
  UseDialogFont(this);
  setWindowTitle("Select Device for Target '" + FromLocal(target ? target->name.str() : std::string()) + "'");
  auto* tabs = new QTabWidget(this);
  m_selector = new DeviceSelector(databases, armSelect, target, DeviceSelector::kSheet, tabs, std::move(reader));
  tabs->addTab(m_selector, "Device");
  tabs->setGeometry(8, 8, 576, 430);
  // OK and Cancel side by side, 4 pixels from the middle.
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  // The dialog is 592 wide, so its middle is 296: OK spans 206 to 292 and Cancel spans 300 to 386.
  ok->setGeometry(296 - 4 - 86, 446, 86, 24);
  cancel->setGeometry(296 + 4, 446, 86, 24);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(592, 478);
}

// Returns false and leaves the target untouched when there is no target, no device is chosen, or
// no toolset is listed.
bool DeviceSheet::ApplyTo(TargetRec* target) const {
  const DeviceDbEntry* e = m_selector->ChosenEntry();
  if (!target || !e || m_selector->ChosenToolset() < 0) return false;
  ApplyDeviceOptions(target, uint16_t(m_selector->ChosenToolset()), e);
  // The extended-tool flags are copied only when the device shows those boxes and the target has
  // an options block.
  if (target->pOpts && ShowsExtendedToolBoxes(*e)) {
    uint32_t& fl = target->pOpts->t51.T51FL;
    fl = ApplyExtendedToolBoxes(fl, m_selector->LinkerBox()->isChecked(), m_selector->AssemblerBox()->isChecked());
  }
  return true;
}

int ChooseDatabaseDialog(const std::vector<TitledPath>& databases, QWidget* parent) {
  QDialog dlg(parent);
  UseDialogFont(&dlg);
  dlg.setWindowTitle("Select Device Database");
  auto* label = new QLabel("&Database:", &dlg);
  label->setGeometry(10, 14, 70, 22);
  auto* combo = new QComboBox(&dlg);
  combo->setGeometry(80, 14, 260, 22);
  label->setBuddy(combo);
  for (const TitledPath& p : databases) combo->addItem(FromLocal(p.title));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->setGeometry(10, 50, 330, 28);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  dlg.setFixedSize(350, 88);
  // Cancel gives -1. With an empty list, OK also gives -1, since an empty QComboBox has no current
  // index.
  return dlg.exec() == QDialog::Accepted ? combo->currentIndex() : -1;
}

}  // namespace pm2
