// The msix command: the MSI-X vector table of each PF's VFs, shown for one PF or all of them, or
// edited row by row at the console for one PF and sent to the firmware.
#include <string>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/handlers.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/msix/msix.h"

namespace {

struct MsixArgs {
  uint8_t MaxVectors, Show, Set, All, Pf, Help;
  uint32_t PfValue;
};
using MsixOption = COMMAND_OPTION<MsixArgs>;

uint32_t RunShow(const MsixArgs& a, NicDevice* device);
uint32_t RunSet(const MsixArgs& a, NicDevice* device);
uint32_t RunHelp(const MsixArgs& a, NicDevice* device);

const char* const kDescription[] = {"Query and configure maximum MSI-X vector counts"};

constexpr MsixOption kOptions[] = {
    {.Long = "--max_vectors", .Short = "-m", .Given = &MsixArgs::MaxVectors,
     .Help = "MSI-X vector table of the VFs of a PF (8 rows of start VF and vector count)."},
    {.Long = "--show", .Given = &MsixArgs::Show, .Help = "Query the MSI-X vector table.", .Operation = true,
     .Handler = RunShow, .SyntaxGroup = 1, .Syntax = "msix -m|--max_vectors --show [--all | --pf <pf number>]"},
    {.Long = "--set", .Given = &MsixArgs::Set, .Help = "Configure the MSI-X vector table.", .Operation = true,
     .Handler = RunSet, .SyntaxGroup = 2, .Syntax = "msix -m|--max_vectors --set [--pf <pf number>]"},
    {.Long = "--all", .Given = &MsixArgs::All, .Help = "Every PF of the adapter."},
    {.Long = "--pf", .Kind = OPTION_KIND_UNSIGNED, .Given = &MsixArgs::Pf, .Number = &MsixArgs::PfValue,
     .Help = "PF Number to query the table of 8 rows for msix max vectors."},
    {.Long = "--help", .Short = "-h", .Given = &MsixArgs::Help, .Help = "prints the msix help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<MsixArgs>(kOptions));

uint32_t Validate(const MsixArgs& a, const MsixOption** operation);
uint32_t Offline(const MsixOption&) {
  PrintError("The msix command needs a selected device.");
  return MSIX_CMD_STATUS_INVALID_SYNTAX;
}

const COMMAND_DESC<MsixArgs> kMsix = {
    {"msix", kDescription, {}}, kOptions, MSIX_CMD_STATUS_INVALID_SYNTAX, "msix command has invalid syntax.",
    Validate, Offline,
};

uint32_t RunHelp(const MsixArgs&, NicDevice* device) {
  zclPrintCommandHelp(kMsix, device);
  return 0;
}

uint32_t Validate(const MsixArgs& a, const MsixOption** operation) {
  *operation = nullptr;
  if (a.Help && !a.MaxVectors) {
    *operation = zclFindOption(kMsix, &MsixArgs::Help);
    return 0;
  }
  if (!a.MaxVectors || a.Help) return MSIX_CMD_STATUS_INVALID_SYNTAX;
  if (!a.Show && !a.Set) {
    PrintError("Invalid Syntax. '--show' or '--set' is a mandatory argument.");
    return MSIX_CMD_STATUS_SHOW_OR_SET;
  }
  if (a.Set && a.All) {
    PrintError("Invalid Syntax. '--set' and '--all' cannot be combined.");
    return MSIX_CMD_STATUS_SET_WITH_ALL;
  }
  if (a.Show && a.Set) {
    PrintError("Invalid Syntax. '--show' and '--set' cannot be combined.");
    return MSIX_CMD_STATUS_SHOW_WITH_SET;
  }
  if (a.Show && a.All == a.Pf) {
    PrintError("Invalid Syntax. '--show' argument requires either '--all' or '--pf'.");
    return MSIX_CMD_STATUS_SHOW_TARGET;
  }
  if (a.Set && !a.Pf) {
    PrintError("Invalid Syntax. '--set' requires '--pf' as a mandatory argument.");
    return MSIX_CMD_STATUS_SET_WITHOUT_PF;
  }
  *operation = zclFindOption(kMsix, a.Show ? &MsixArgs::Show : &MsixArgs::Set);
  return 0;
}

uint32_t Handle(const NicDevice* device) { return device->PtrDeviceInfo->ProductHandle; }

// The PF named by --pf must be one of the adapter's.
uint32_t CheckPf(uint32_t pf, uint32_t pfCount) {
  if (pf < pfCount) return 0;
  if (pfCount == 0) {
    zclReportUnreadIdentity("Its PF count is unknown");
    return MSIX_CMD_STATUS_PF_COUNT_FAILED;
  }
  if (pfCount <= 1) {
    PrintError("Invalid PF value. Valid value is 0");
    return MSIX_CMD_STATUS_PF_NOT_ZERO;
  }
  PrintError("Invalid PF value. Valid range is from 0 to %u", pfCount - 1);
  return MSIX_CMD_STATUS_PF_RANGE;
}

uint32_t Query(const NicDevice* device, uint32_t pfCount, uint16_t pf, MsixTable* table) {
  MsixQuery found = MsixQuery::NotFound;
  uint32_t status = niciGetMsixVectorInformation(Handle(device), pfCount, pf, table, &found);
  if (status != 0) {
    LibDebug("MSI-X vector table query failed, status=0x%x", status);
    PrintError("Getting the msix vector information failed.");
    return MSIX_CMD_STATUS_QUERY_FAILED;
  }
  if (found == MsixQuery::StructureMismatch) {
    PrintError("MSI-X vector table structure ID mismatch for PF id %u.", pf);
    return MSIX_CMD_STATUS_STRUCTURE_ID;
  }
  if (found == MsixQuery::NotFound) {
    PrintError("MSI-X vector table not found for given PF id %u.", pf);
    return MSIX_CMD_STATUS_PF_NOT_FOUND;
  }
  return 0;
}

const char kDashes[] = "------------------------------";

// The table as lines, and as "ROW %d" objects with the numbers of each row.
void PrintTable(const MsixTable& table, JSON_NODE* json) {
  PrintLine("%s %s", " ", kDashes);
  PrintLine("%s | %s |  %s  |  %s  |", " ", "ROW", "START VF", "MSI-X");
  PrintLine("%s %s", " ", kDashes);
  for (uint32_t r = 0; r < table.RowCount && r < MSIX_TABLE_ROWS; ++r) {
    PrintLine("%s |  %u  |    %-3u     |   %-3u   |", " ", r, table.Rows[r].StartVf, table.Rows[r].Vectors);
    if (json == nullptr) continue;
    const std::string key = niciFormat("ROW %u", r);
    JSON_NODE row = zclJsonNewObject("msixmv", key.c_str());
    zclJsonAddNumber(&row, "msixmv", "ROW", r);
    zclJsonAddNumber(&row, "msixmv", "START VF", table.Rows[r].StartVf);
    zclJsonAddNumber(&row, "msixmv", "MSI-X", table.Rows[r].Vectors);
    zclJsonAddNode(json, &row);
    zclJsonFree(&row);
  }
  PrintLine("%s %s", " ", kDashes);
  PrintLine("%s", "");
}

uint32_t ShowPf(const NicDevice* device, uint32_t pfCount, uint16_t pf, const char* title, JSON_NODE* array) {
  MsixTable table;
  uint32_t status = Query(device, pfCount, pf, &table);
  if (status != 0) return status;
  PrintLine(title, pf);
  JSON_NODE object = zclJsonNewObject("msixmv", niciFormat("MSI-X Vector Table for PF %u", pf).c_str());
  PrintTable(table, array != nullptr ? &object : nullptr);
  if (array != nullptr) zclJsonAddNode(array, &object);
  zclJsonFree(&object);
  return 0;
}

uint32_t RunShow(const MsixArgs& a, NicDevice* device) {
  const uint32_t pfCount = zclGetPfCount(device);
  if (a.Pf || pfCount == 0) {
    uint32_t status = CheckPf(a.PfValue, pfCount);
    if (status != 0) return status;
  }
  JSON_NODE array = zclJsonNewArray("msixmv", "msixmv");
  uint32_t status = 0;
  const uint32_t first = a.All ? 0 : a.PfValue, last = a.All ? pfCount : a.PfValue + 1;
  for (uint32_t pf = first; pf < last && status == 0; ++pf)
    status = ShowPf(device, pfCount, uint16_t(pf), "MSI-X Vector Table for PF %u :", &array);
  if (gJsonEnabled) zclJsonAddCollection(&array);
  zclJsonFree(&array);
  return status;
}

// ---- The edit at the console. ----

// The prompt's result: 0, or the status that ends the edit (its message printed).
uint32_t PromptEnd(uint32_t status) {
  if (status == ZCL_STATUS_NOTHING_TO_RUN) {
    PrintLine("Abort operation");
    return ZCL_STATUS_EMPTY_REPLY;
  }
  PrintError("Failed to change the MSI-X vector table params");
  return MSIX_CMD_STATUS_EDIT_FAILED;
}

// Asks for one row field; an empty reply keeps *value.
uint32_t AskRowValue(const char* what, uint32_t row, uint16_t* value) {
  const std::string prompt = niciFormat("Enter %s Value of Row %u [ENTER=Do not change] : ", what, row);
  uint32_t answer = 0;
  PROMPT_DESCRIPTOR d{&answer, prompt.c_str(), "Invalid value specified. Try again", 0, MSIX_MAX_VECTORS_PER_VF, 1};
  uint32_t status = zclPromptNumber(&d, true);
  if (status == ZCL_STATUS_EMPTY_REPLY) return 0;
  if (status != 0) return PromptEnd(status);
  *value = uint16_t(answer);
  return 0;
}

uint32_t Edit(MsixTable* table) {
  const std::string prompt = niciFormat("Enter the number of row to change [1 to %u, ENTER=Exit] : ", MSIX_TABLE_ROWS);
  for (;;) {
    uint32_t rows = 0;
    PROMPT_DESCRIPTOR d{&rows, prompt.c_str(), "Invalid value specified. Try again", 1, MSIX_TABLE_ROWS, 1};
    uint32_t status = zclPromptNumber(&d, true);
    if (status == ZCL_STATUS_EMPTY_REPLY) {
      PrintLine("Ignore operation");
      return ZCL_STATUS_NOTHING_TO_RUN;
    }
    if (status != 0) return PromptEnd(status);
    if (rows == MSIX_TABLE_ROWS) break;
    PrintLine("Firmware currently does not support individual row\n       change for MSIX interrupts.");
  }
  for (uint32_t r = 0; r < MSIX_TABLE_ROWS; ++r) {
    uint32_t status = AskRowValue("Start VF", r, &table->Rows[r].StartVf);
    if (status == 0) status = AskRowValue("MSI-X Vector", r, &table->Rows[r].Vectors);
    if (status != 0) return status;
  }
  return 0;
}

// The firmware's refusal, with its reason's message and status.
uint32_t Refused(const MsixRefusal& f, uint32_t status) {
  switch (f.Reason) {
    case 1:
      PrintError("Invalid PF Id. PF number is out-of-range for this chip.");
      return MSIX_CMD_STATUS_INVALID_PF_ID;
    case 2:
      PrintError("Failed to configure MSI-X Vector table. PF does not have any VFs.");
      return MSIX_CMD_STATUS_NO_VFS;
    case 3:
      PrintError("Failed to configure MSI-X Vector table. MSI-X field is zero for the first row.");
      return MSIX_CMD_STATUS_FIRST_ROW_ZERO;
    case 4:
      PrintError("Row 0 start_vf is not equal to the starting VF for the PF. Expected Start VF is %u", f.Low);
      return MSIX_CMD_STATUS_FIRST_VF;
    case 5:
      PrintDebug("Invalid entry for row %u.", f.Row);
      PrintError("Start_vf less than valid end_vf or start_vf greater than valid");
      PrintError("begin VF. The valid end_vf should be %u or valid begin vf should be %u ", f.High, f.Low);
      return MSIX_CMD_STATUS_VF_RANGE;
    case 6:
      PrintError("Invalid entry for row %u. Start VF is not multiple of %u.", f.Row, f.Low);
      return MSIX_CMD_STATUS_NOT_MULTIPLE;
    case 7:
      PrintDebug("Invalid entry for row %u.", f.Row);
      PrintError("Start VF less than previous row\u2019s start_vf");
      return MSIX_CMD_STATUS_NOT_ASCENDING;
    case 8:
      PrintDebug("Invalid MSI-X value for row %u.", f.Row);
      PrintError("VF range contains small VF (%u) and MSI-X greater than Max MSI-X (%u)", f.Low, f.High);
      return MSIX_CMD_STATUS_SMALL_VF_RANGE;
    case 9:
      PrintDebug("Invalid MSI-X value for row %u.", f.Row);
      PrintError("MSI-X value greater than PCIE config size (%u).", f.Low);
      return MSIX_CMD_STATUS_PCIE_CONFIG_SIZE;
    case 10:
      PrintError("Sum of all msix vectors (%u) > max msix vectors for PF (%u).", f.High, f.Low);
      return MSIX_CMD_STATUS_SUM_ABOVE_MAX;
    default:
      // Reason 11, a reason this program does not know, or no reason at all: a failure whatever
      // the firmware's other values say.
      PrintDebug("MSI-X vector table refused: reason %u, opaque_0 0x%x, status 0x%x", f.Reason, f.Opaque0, status);
      PrintError("Failed to configure MSI-X vector table.");
      return MSIX_CMD_STATUS_REFUSED;
  }
}

uint32_t RunSet(const MsixArgs& a, NicDevice* device) {
  const uint32_t pfCount = zclGetPfCount(device);
  uint32_t status = CheckPf(a.PfValue, pfCount);
  if (status != 0) return status;
  const uint16_t pf = uint16_t(a.PfValue);
  status = ShowPf(device, pfCount, pf, "Currently configured MSI-X Vector Table for PF %u :", nullptr);
  if (status != 0) return status;
  PrintLine("Configuring MSI-X Vector Table for PF %u :", pf);
  MsixTable table;
  status = Query(device, pfCount, pf, &table);
  if (status != 0) return status;
  status = Edit(&table);
  if (status != 0) return status;
  MsixRefusal refusal;
  status = niciSetMsixVectorTable(Handle(device), table, &refusal);
  if (status != 0) return Refused(refusal, status);
  PrintLine("%s", "");
  PrintLine("MSI-X vector table applied successfully.");
  PrintLine("A system reboot is required for new configuration to take effect.");
  return 0;
}

}  // namespace

VELMAR_COMMAND(nicMsix, kMsix)
