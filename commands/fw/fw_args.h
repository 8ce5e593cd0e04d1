#pragma once
// The fw command's parsed record and the operations that live in files of their own. The table
// (fw.cpp) names them; each operation family adds its handlers in its own file.
#include <cstdint>
#include <string>

#include "syntax/option_parser.h"

struct NicDevice;
struct UpdateOptions;

struct FwArgs {
  uint8_t Update, Yes, Force, Reset, Immediate, Show, LivePatch, Activate, Deactivate, PatchUpdate;
  uint8_t Online, Recovery, NoIdCheck, File, Help;
  char* ActivateText;
  char* DeactivateText;
  char* PatchUpdateText;
  OPTION_LIST Files;
};

// fw --update (fw_update.cpp): on the selected adapter, or on every card when none is selected.
uint32_t nicFwRunUpdate(const FwArgs& args, NicDevice* device);

// Installs one package file that is already on disk (a local file, or one just downloaded) on
// the selected adapter: the update procedure, its console messages, the JSON object "install",
// and the command-line status.
uint32_t nicFwUpdateFromFile(NicDevice* device, const std::string& file, const UpdateOptions& options);

// fw --update --online on the selected adapter (fw_online.cpp): downloads the package, then
// installs it as nicFwUpdateFromFile does.
uint32_t nicFwOnlineUpdate(NicDevice* device, const UpdateOptions& options);
// Downloads the adapter's package into the current folder; *packagePath names the file.
uint32_t nicFwOnlineFetch(const NicDevice* device, std::string* packagePath);
// fw --reset [--immediate] (fw_reset.cpp).
uint32_t nicFwReset(const FwArgs& args, NicDevice* device);
// fw --livepatch ... (fw_livepatch.cpp).
uint32_t nicFwLivePatch(const FwArgs& args, NicDevice* device);

