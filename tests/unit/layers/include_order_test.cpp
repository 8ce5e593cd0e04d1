// Every #include of the program points down its layers, and inside the device-access library down
// its subsystem folders. Includes are written from the repository root, so include directories
// cannot keep the layers apart: this test reads the sources instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The program's layers, top down: a file includes files of its own layer and of layers below it.
struct Layer {
  const char* Folder;
  int Rank;
};
constexpr Layer kLayers[] = {
    {"cli/", 6},
    {"commands/", 5},
    {"tamsel_lib/hal/", 4},
    {"syntax/", 3},
    {"output/", 2},
    {"tamsel_lib/platform/", 1},
};

// Headers the build writes from data files (into the build folder), and the layer they belong to.
struct Generated {
  std::string_view Folder;
  std::string_view Layer;
};
constexpr Generated kGenerated[] = {
    {"generated/", "tamsel_lib/hal/"},
};

// The simulated host stands beside the platform: it implements the platform's interfaces and
// includes nothing else of the program. Program code never includes it, except the entry point
// that chooses the platform the program runs on.
constexpr std::string_view kSimFolder = "sim/";
constexpr std::string_view kPlatformChoosers[] = {"cli/main.cpp"};

// The subsystem folders of the library, bottom-up. An area includes its own folder and areas of
// a lower rank; areas of one rank stand side by side and include none of each other. A new area
// is one more row. Files at the top of tamsel_lib/hal/nic sit above every area.
constexpr std::string_view kNicFolder = "tamsel_lib/hal/nic/";
struct Area {
  const char* Folder;
  int Rank;
};
constexpr Area kAreas[] = {
    {"base", 0},
    {"channel", 1},
    {"module", 2},
    {"inband", 2},
    {"port", 3},
    {"nvm", 4},
    {"device", 5},
    {"update", 6},
    {"debug", 7},
    {"info", 8},
    {"qos", 9},
    {"cc", 9},
    {"tunnel", 9},
    {"timesync", 9},
    {"resmgmt", 9},
    {"msix", 9},
    {"pcie", 9},
    {"mh", 9},
    {"recovery", 9},
};
constexpr int kNicTopRank = 1000;

struct Include {
  std::string From;  // relative to the repository root
  int Line;
  std::string To;    // as written
  bool Quoted;       // "..." rather than <...>
};

bool IsSource(const fs::path& p) {
  const auto ext = p.extension();
  return ext == ".h" || ext == ".cpp" || ext == ".inc" || ext == ".def";
}

// The includes of the program's folders and the simulator.
std::vector<Include> ReadIncludes(const fs::path& root) {
  static const std::regex include(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  std::vector<Include> out;
  std::vector<std::string> folders = {std::string(kSimFolder)};
  for (const Layer& l : kLayers) folders.push_back(l.Folder);
  for (const std::string& folder : folders) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      const std::string from = entry.path().lexically_relative(root).generic_string();
      std::ifstream in(entry.path());
      std::string text;
      for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (std::regex_search(text, m, include)) out.push_back({from, line, m[2], m[1] == "\""});
      }
    }
  }
  return out;
}

const Generated* GeneratedOf(std::string_view path) {
  for (const Generated& g : kGenerated)
    if (path.starts_with(g.Folder)) return &g;
  return nullptr;
}

const Layer* LayerOf(std::string_view path) {
  if (const Generated* g = GeneratedOf(path)) path = g->Layer;
  for (const Layer& l : kLayers)
    if (path.starts_with(l.Folder)) return &l;
  return nullptr;
}

bool IsProjectPath(std::string_view path) {
  return path.starts_with(kSimFolder) || LayerOf(path) != nullptr || path.starts_with("tests/") ||
         path.starts_with("tools/") || path.starts_with("fuzz/") || path.starts_with("bench/");
}

// The rank of a library file's area; -1 with *unknown set when its folder has no row.
int AreaRank(std::string_view path, std::string* unknown) {
  std::string_view rest = path.substr(kNicFolder.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return kNicTopRank;
  const std::string_view folder = rest.substr(0, slash);
  for (const Area& a : kAreas)
    if (folder == a.Folder) return a.Rank;
  *unknown = std::string(folder);
  return -1;
}

std::string AreaOf(std::string_view path) {
  std::string_view rest = path.substr(kNicFolder.size());
  const size_t slash = rest.find('/');
  return slash == std::string_view::npos ? std::string() : std::string(rest.substr(0, slash));
}

// What is wrong with one include, or empty when it points the right way.
std::string Check(const fs::path& root, const Include& inc) {
  const std::string_view from = inc.From, to = inc.To;
  if (!inc.Quoted && !IsProjectPath(to)) return {};  // a system or third-party header
  if (GeneratedOf(to) ? !fs::exists(fs::path(VELMAR_DOCS_DIR) / to) : !fs::exists(root / to))
    return "is not a path from the repository root (or, generated, from the build folder)";
  if (from.starts_with(kSimFolder)) {
    if (to.starts_with(kSimFolder) || to.starts_with("tamsel_lib/platform/")) return {};
    return "the simulator includes only itself and the platform interfaces";
  }
  if (to.starts_with(kSimFolder)) {
    for (std::string_view chooser : kPlatformChoosers)
      if (from == chooser) return {};
    return "program code never includes the simulator";
  }
  const Layer* a = LayerOf(from);
  const Layer* b = LayerOf(to);
  if (!b) return "is no part of the program";
  if (b->Rank > a->Rank) return std::string(a->Folder) + " is below " + b->Folder + " and may not include it";
  if (from.starts_with(kNicFolder) && to.starts_with(kNicFolder)) {
    std::string unknown;
    const int ra = AreaRank(from, &unknown), rb = AreaRank(to, &unknown);
    if (!unknown.empty()) return "area '" + unknown + "' has no row in kAreas of this test";
    const std::string fa = AreaOf(from), fb = AreaOf(to);
    if (fa == fb || rb < ra) return {};
    if (rb == ra) return "areas '" + fa + "' and '" + fb + "' stand side by side and include none of each other";
    return "area '" + fa + "' is below '" + (fb.empty() ? std::string("the top of nic") : fb) +
           "' and may not include it";
  }
  return {};
}

TEST(IncludeOrder, EveryIncludePointsDownTheLayersAndAreas) {
  const fs::path root = VELMAR_SOURCE_DIR;
  const std::vector<Include> includes = ReadIncludes(root);
  ASSERT_FALSE(includes.empty()) << root;
  for (const Include& inc : includes) {
    const std::string problem = Check(root, inc);
    EXPECT_TRUE(problem.empty()) << inc.From << ":" << inc.Line << ": #include \"" << inc.To << "\": " << problem;
  }
}

// The checker itself: a table of edges that must pass or fail, so a slip in it cannot let the
// tree pass unseen. The paths exist in the tree.
TEST(IncludeOrder, TheCheckerTellsDownFromUp) {
  const fs::path root = VELMAR_SOURCE_DIR;
  struct Case {
    const char* From;
    const char* To;
    bool Allowed;
  } cases[] = {
      {"cli/zcl_main.cpp", "commands/handlers.h", true},
      {"commands/nvm/nvm.cpp", "tamsel_lib/hal/nic/nvm/nvm_ops.h", true},
      {"commands/nvm/nvm.cpp", "output/messages.h", true},
      {"syntax/option_parser.h", "output/zcl_status.h", true},
      {"tamsel_lib/hal/nic/nvm/nvm_store.cpp", "tamsel_lib/hal/nic/base/tamsel_status.h", true},
      {"tamsel_lib/hal/nic/nvm/nvm_store.cpp", "commands/handlers.h", false},
      {"tamsel_lib/hal/nic/nvm/nvm_store.cpp", "cli/zcl_cli.h", false},
      {"commands/nvm/nvm.cpp", "cli/zcl_cli.h", false},
      {"output/messages.h", "syntax/option_parser.h", false},
      {"tamsel_lib/platform/host.h", "output/messages.h", false},
      {"tamsel_lib/hal/nic/base/tamsel_status.h", "tamsel_lib/hal/nic/nvm/nvm_ops.h", false},
      {"tamsel_lib/hal/nic/pcie/pcie_messages.h", "tamsel_lib/hal/nic/tunnel/tunnel_messages.h", false},
      {"commands/nvm/nvm.cpp", "sim/sim_platform.h", false},
      {"cli/main.cpp", "sim/sim_platform.h", true},
      {"sim/sim_platform.h", "tamsel_lib/platform/host.h", true},
      {"sim/sim_platform.h", "output/messages.h", false},
      {"output/messages.h", "output/no_such_header.h", false},
      {"commands/nvm/nvm.cpp", "tests/unit/cli/capture_sinks.h", false},
      {"commands/nvm/nvm.cpp", "unit/cli/capture_sinks.h", false},
      {"tamsel_lib/hal/nic/port/port_stats.cpp", "generated/nvm_option_ids.h", true},
      {"output/messages.h", "generated/nvm_option_ids.h", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Check(root, {c.From, 1, c.To, true}).empty(), c.Allowed) << c.From << " -> " << c.To;
}

}  // namespace
