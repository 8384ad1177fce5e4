/*
 * Loads target driver libraries and queries them through their exported DllPm3Cap function,
 * keeping each loaded file open in m_open until the LoadedDriverCaps is destroyed. The other
 * functions are string and table helpers: the drivers a toolset lists, the family ids a toolset
 * accepts, and the paths a driver entry is loaded from.
 */
#include "options/core/driver_caps.h"

#include <dlfcn.h>

#include "project/environment/environment.h"

namespace pm2 {

namespace {

using CapFunction = int32_t (*)(int32_t, void*);

// The separator of the parts a path made here gets: the folder's own when
// it ends in one (a folder stored in Windows form keeps it), else '/'.
char SeparatorOf(const std::string& folder) { return !folder.empty() && folder.back() == '\\' ? '\\' : '/'; }

}  // namespace

LoadedDriverCaps::~LoadedDriverCaps() {
  for (const auto& [file, handle] : m_open)
    if (handle) dlclose(handle);
}

// Returns false when LocateDriver finds no file (Refusal then says why), or when the library does
// not load or lacks DllPm3Cap. Only a library that exports it is kept, so later calls skip dlopen.
bool LoadedDriverCaps::Call(const std::string& dllPath, int code, void* argument, int32_t* result) {
  const DriverLocation where = LocateDriver(dllPath, m_folders());
  if (where.file.empty()) return false;
  auto open = m_open.find(where.file);
  if (open == m_open.end()) {
    // One that does not load is tried again at the next question (the
    // user may mend it meanwhile).
    void* handle = dlopen(where.file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    if (!dlsym(handle, "DllPm3Cap")) {
      dlclose(handle);
      return false;
    }
    open = m_open.emplace(where.file, handle).first;
  }
  auto cap = reinterpret_cast<CapFunction>(dlsym(open->second, "DllPm3Cap"));
  *result = cap(code, argument);
  return true;
}

// Repeats Call's lookup only to give its reason; nothing is loaded.
std::string LoadedDriverCaps::Refusal(const std::string& dllPath) { return LocateDriver(dllPath, m_folders()).refusal; }

std::vector<DriverEntry> ToolsetDrivers(const ToolsetInfo* toolset) {
  std::vector<DriverEntry> out;
  if (!toolset) return out;
  for (const TitledPath& d : toolset->targetDrivers) {
    // Stops at the first empty path or at kMaxTargetDrivers entries, so drivers listed after a gap
    // are left out.
    if (int(out.size()) >= kMaxTargetDrivers || d.path.empty()) break;
    out.push_back({d.title.empty() ? "<untitled>" : d.title, d.path, 0});
  }
  return out;
}

// Toolsets 3 and 4 accept the same id; any other toolset not listed matches nothing.
bool FamilyMatches(uint16_t toolset, int32_t id) {
  switch (toolset) {
    case 0: return id == 8563 || id == 8051 || id == 8307;
    case 1: return id == 80251;
    case 2: return id == 80167;
    case 3: case 4: return id == 7;
    default: return false;
  }
}

bool DialogFamilyMatches(uint16_t toolset, int32_t id) {
  // For toolset 0 the dialog accepts only two of the three ids that FamilyMatches accepts.
  if (toolset == 0) return id == 8051 || id == 8307;
  return FamilyMatches(toolset, id);
}

std::string DialogLoadPath(const std::string& entry, const std::string& folder, int folderKind) {
  if (folderKind == 1 || folderKind == 2) return DriverLoadPath(entry, folder, folderKind);
  // A relative entry goes under the folder's BIN subfolder: folder "/k/" with entry "a.dll" gives
  // "/k/BIN/a.dll".
  const bool absolute = entry.size() > 2 && (entry[0] == '\\' || entry[0] == '/' || entry[1] == ':');
  return absolute ? entry : folder + "BIN" + SeparatorOf(folder) + entry;
}

std::string DriverFileName(const std::string& path) {
  // ':' also cuts, so "C:a.dll" yields "a.dll".
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string DriverBaseName(const std::string& path) {
  std::string name = DriverFileName(path);
  // Only the last suffix is dropped: "a.b.dll" gives "a.b".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string DriverLoadPath(const std::string& entry, const std::string& folder, int folderKind) {
  const bool absolute =
      entry.size() > 2 && (entry[0] == '\\' || entry[0] == '/' || entry[1] == ':');
  if (absolute) return entry;
  const std::string base = DriverBaseName(entry);
  const char sep = SeparatorOf(folder);
  // Kinds 1 and 2 use the name without its suffix as a subfolder: folder "/d/" with entry
  // "Drv.dll" gives "/d/Drv/Debug/Drv.dll".
  if (folderKind == 1) return folder + base + sep + "Debug" + sep + base + ".dll";
  if (folderKind == 2) return folder + base + sep + "Release" + sep + base + ".dll";
  return folder + entry;
}

std::string DriverConfigFile(const std::string& projectFolder, const std::string& projectName,
                             const std::string& targetName) {
  // The folder is joined as given: "/p/", "Blinky" and "T1" give "/p/Blinky_T1.cfg".
  return projectFolder + projectName + "_" + targetName + ".cfg";
}

}  // namespace pm2
