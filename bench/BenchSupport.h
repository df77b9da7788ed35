#pragma once
// What the benchmarks share: files written for a run and removed with it, peers run as
// programs beside ours, steady-state timing and ratios between figures of one run.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

// A file in the system's temporary folder, named after this process so that runs side
// by side do not meet; removed when the object goes (a static one when the program ends).
class TTempFile {
 public:
  TTempFile(const std::string& name, std::string_view bytes)
      : path_(std::filesystem::temp_directory_path() /
              ("stavrene_bench_" + std::to_string(::getpid()) + "_" + name)) {
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A name only; whatever a peer writes there is removed with it.
  explicit TTempFile(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("stavrene_bench_" + std::to_string(::getpid()) + "_" + name)) {}
  ~TTempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::u16string wide() const {
    const std::string s = path_.string();
    return std::u16string(s.begin(), s.end());
  }

 private:
  std::filesystem::path path_;
};

// The path of a generated file written under Name on its first request and removed when
// the program ends; Make gives its bytes.
inline const std::string& KeptFile(const std::string& Name, const std::function<std::string()>& Make) {
  static std::map<std::string, std::pair<std::unique_ptr<TTempFile>, std::string>> files;
  auto& [file, path] = files[Name];
  if (!file) {
    file = std::make_unique<TTempFile>(Name, Make());
    path = file->path().string();
  }
  return path;
}

// Bytes compressed as a FlateDecode stream holds them.
inline std::string Deflate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 6);
  out.resize(size);
  return out;
}

// A generated PDF file written object by object (the catalog is object 1), ended by a
// classic cross-reference table and the trailer.
class TPdfWriter {
 public:
  void Object(int n, const std::string& body) {
    if (static_cast<int>(offsets_.size()) <= n) offsets_.resize(static_cast<size_t>(n) + 1);
    offsets_[static_cast<size_t>(n)] = pdf_.size();
    pdf_ += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  }

  std::string Finish() {
    const size_t xref = pdf_.size();
    pdf_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (size_t n = 1; n < offsets_.size(); ++n) {
      char line[32];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets_[n]);
      pdf_ += line;
    }
    pdf_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R >>\nstartxref\n";
    pdf_ += std::to_string(xref) + "\n%%EOF\n";
    return std::move(pdf_);
  }

 private:
  std::string pdf_ = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
  std::vector<size_t> offsets_ = std::vector<size_t>(1, 0);
};

// CPU seconds of this thread (page faults it takes included). On a machine shared with
// other work, time spent waiting for a processor would say more about the others than
// about the code: the figures that are compared are CPU times.
inline double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of the child processes that ended so far.
inline double ChildrenCpuNow() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Whether a shell command succeeds, its output dropped: finds a peer before timing it.
inline bool Succeeds(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The shortest of `runs` CPU timings of a function: the first (cold caches, fresh pages)
// is never taken alone. Negative when the function fails.
template <typename F>
double FastestSeconds(int runs, F&& f) {
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    const double start = CpuNow();
    if (!f()) return -1;
    const double s = CpuNow() - start;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

// The shortest CPU time of `runs` runs of a shell command (output dropped); negative
// when it fails.
inline double CommandSeconds(const std::string& command, int runs) {
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    const double start = ChildrenCpuNow();
    if (!Succeeds(command)) return -1;
    const double s = ChildrenCpuNow() - start;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

// The middle one of the times of a benchmark's passes: one pass disturbed by other work
// on the machine moves it little, and sizes run for different numbers of passes stay
// comparable (the fastest pass of many would be luckier than that of few).
class TPassTimes {
 public:
  void Add(double seconds) { times_.push_back(seconds); }
  double Median() {
    if (times_.empty()) return 0;
    std::nth_element(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(times_.size() / 2), times_.end());
    return times_[times_.size() / 2];
  }

 private:
  std::vector<double> times_;
};

// Steady-state seconds per pass kept by benchmark and size (the least of the repetitions'
// middle passes), so that a larger size prints how its time grew against a smaller one
// measured before it in the same run.
class TGrowth {
 public:
  static void Keep(const std::string& name, double size, double seconds) {
    double& kept = Table()[{name, size}];
    if (kept <= 0 || seconds < kept) kept = seconds;
  }
  // Time ratio against the largest smaller size kept, with that size's ratio; {0, 0}
  // when none was measured yet.
  static std::pair<double, double> Against(const std::string& name, double size) {
    const auto& table = Table();
    const auto self = table.find({name, size});
    if (self == table.end()) return {0, 0};
    for (auto it = std::make_reverse_iterator(self); it != table.rend(); ++it)
      if (it->first.first == name) return {self->second / it->second, size / it->first.second};
    return {0, 0};
  }

 private:
  static std::map<std::pair<std::string, double>, double>& Table() {
    static std::map<std::pair<std::string, double>, double> table;
    return table;
  }
};

// Peak resident memory of a fresh process doing one run (this program started again with
// "--run WHAT FILE"), in MB; -1 when it failed. The process reports its own high-water
// mark: a spawned process's resource usage would still count the memory of the one that
// started it.
inline double PeakMB(const std::string& what, const std::string& file) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  self[length] = 0;
  std::string command = "'";
  command.append(self).append("' --run ").append(what).append(" '").append(file).append("'");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  long kib = -1;
  if (std::fscanf(pipe, "%ld", &kib) != 1) kib = -1;
  if (pclose(pipe) != 0) return -1;
  return kib < 0 ? -1 : static_cast<double>(kib) / 1024.0;
}

// VmHWM of this process in KiB; -1 when it cannot be read.
inline long HighWaterKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace bench
