/*
 * Notes each output before its tool runs (whether a file exists at its local name, with its inode
 * and change time) and later lists the outputs that are missing or still that same file. Paths are
 * compared as exact strings, and Expect keeps only the first look at any stored path.
 */
#include "builder/driver/fresh_outputs.h"

#include <sys/stat.h>

namespace pm2 {

void FreshOutputs::Expect(const std::string& stored, const std::string& local) {
  if (stored.empty() || local.empty()) return;
  for (const Output& o : expected_)
    if (o.stored == stored) return;
  Output o{stored, local};
  struct stat st;
  // An output absent at this point keeps existed false, so Stale can never judge it "same" later.
  if (::stat(local.c_str(), &st) == 0) {
    o.existed = true;
    o.inode = st.st_ino;
    o.changed = st.st_ctim;
  }
  expected_.push_back(std::move(o));
}

std::vector<std::string> FreshOutputs::Stale(const std::function<std::string(const std::string&)>& localNow) const {
  std::vector<std::string> stale;
  for (const Output& o : expected_) {
    const std::string local = localNow(o.stored);
    struct stat st;
    const bool there = ::stat(local.c_str(), &st) == 0;
    // Another file than the one looked at is this build's: the tool made it.
    const bool same = local == o.local && o.existed && there && st.st_ino == o.inode &&
                      st.st_ctim.tv_sec == o.changed.tv_sec && st.st_ctim.tv_nsec == o.changed.tv_nsec;
    if (!there || same) stale.push_back(o.stored);
  }
  return stale;
}

}  // namespace pm2
