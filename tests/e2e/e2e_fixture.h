#pragma once
// What the end-to-end tests share beyond running the program: the whole text of a run, the JSON
// document of a -j run and its collections, a screen row by its label, the files left in the
// working folder, and the fixtures: E2eTest (a fresh sandbox; the program makes the default host
// on its first run, velmar-sim create or a preset another) and E2eDefaultHostTest (the default
// host made before each case).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

// Standard output, then standard error: the text a user sees.
inline std::string All(const E2eResult& r) { return r.Out + r.Err; }

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How often `part` appears in `text`, the occurrences not overlapping.
inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The JSON document of a -j run: standard output from its first '{' (progress or prompts may
// come before it). A discarded value when there is none or it does not parse.
inline nlohmann::json Document(const E2eResult& r) {
  const size_t brace = r.Out.find('{');
  if (brace == std::string::npos) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(r.Out.substr(brace), nullptr, false);
}

// The "collections" object of the document (null when the run printed no document).
inline nlohmann::json Collections(const E2eResult& r) {
  const nlohmann::json doc = Document(r);
  if (!doc.is_object() || !doc.contains("velmar") || !doc["velmar"].is_object()) return nullptr;
  const nlohmann::json& velmar = doc["velmar"];
  return velmar.contains("collections") ? velmar["collections"] : nlohmann::json();
}

// One collection by name (null when absent).
inline nlohmann::json Collection(const E2eResult& r, const std::string& name) {
  const nlohmann::json all = Collections(r);
  return all.is_object() && all.contains(name) ? all[name] : nlohmann::json();
}

// What a screen row "<label, padded with spaces> : <value>" holds after " : ", the value's
// trailing spaces included; "(none)" when no row has that label.
inline std::string Row(const std::string& out, const std::string& label) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, label.size(), label) != 0) continue;
    const size_t colon = line.find(" : ", label.size());
    if (colon != std::string::npos && line.find_first_not_of(' ', label.size()) == colon + 1)
      return line.substr(colon + 3);
  }
  return "(none)";
}

// A fresh sandbox per case, with the helpers most tests use on it.
class E2eTest : public ::testing::Test {
 protected:
  // Runs velmar-sim on the sandbox's host and expects it to succeed.
  void Sim(const std::vector<std::string>& args) const {
    const E2eResult r = box.RunSim(args);
    ASSERT_EQ(0, r.ExitStatus) << All(r);
  }
  // The simulator's request log (switched on with Sim({"log", "on"})).
  std::string RequestLog() const { return box.RunSim({"log", "show"}).Out; }
  // The names of the files in the working folder, sorted.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(box.WorkDir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  E2eSandbox box;
};

// The default host, made by a first run that must succeed.
class E2eDefaultHostTest : public E2eTest {
 protected:
  void SetUp() override {
    const E2eResult r = box.Run({"-i", "1", "nvm", "--verify"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
  }
};
