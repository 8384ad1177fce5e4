#include "builder/driver/fresh_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace pm2 {

namespace {

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

void FreshOutputs::Start(const std::string& folder) {
  expected_.clear();
  struct stat st;
  if (!folder.empty() && ::utimensat(AT_FDCWD, folder.c_str(), nullptr, 0) == 0 &&
      ::stat(folder.c_str(), &st) == 0) {
    start_ = st.st_mtim;
    return;
  }
  ::clock_gettime(CLOCK_REALTIME_COARSE, &start_);
  start_.tv_sec &= ~time_t(1);
  start_.tv_nsec = 0;
}

void FreshOutputs::Expect(const std::string& stored) {
  if (!stored.empty() && std::find(expected_.begin(), expected_.end(), stored) == expected_.end())
    expected_.push_back(stored);
}

std::vector<std::string> FreshOutputs::Stale(const std::function<std::string(const std::string&)>& local) const {
  std::vector<std::string> stale;
  for (const std::string& stored : expected_) {
    struct stat st;
    const std::string path = local(stored);
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || Before(st.st_mtim, start_)) stale.push_back(stored);
  }
  return stale;
}

}  // namespace pm2
