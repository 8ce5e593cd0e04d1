// The usage text and the version box.
#include <cstdio>
#include <cstring>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "output/messages.h"

namespace {

// Prints the usage screen and the boxed version line through PrintLine. Small helpers fix the
// indentation, and zclPrintUsageText calls them from top to bottom to lay out the page.
// gPtrCurrentDevice decides the middle part: without a device it holds the generic commands and
// the tables of gCommandCategories, with one it holds that device's command table. zclPrintUsage
// prints the same text and also sets gUsagePrinted. The title below has to match its entry in
// gCommandCategories exactly, because strcmp uses it to leave that category out.
const char* const kGenericTitle = "Generic/Offline/Interface not required";

// The blank is padded to width 2 and a space follows, so headings start after 3 blanks; Body pads
// to 4 and starts after 5. The text is an argument and not the format, so a percent sign in it
// prints as it stands.
void Heading(const char* text) { PrintLine("%2s %s", " ", text); }
void Body(const char* text) { PrintLine("%4s %s", " ", text); }
void Empty() { PrintLine("%s", ""); }
// The precision cuts the literal to count characters; a count above its length draws the whole
// literal and no more.
void Dashes(int count) { PrintLine("%2s %.*s", " ", count, "---------------------------------------------------------------------------------"); }

void Example(const char* description, const char* command) {
  PrintLine("%4s %-50s %s %s %s", " ", description, ":", ZCL_PROGRAM_NAME, command);
}
// The colon lines up with the one in Example: 3 blanks + 50 + 1 + 2 of padding here, 5 blanks + 50
// + 1 there, both 56 characters before it. A description longer than 50 characters pushes it to
// the right.
void TopExample(const char* description, const char* command) {
  PrintLine("%2s %-50s %3s %s %s", " ", description, ":", ZCL_PROGRAM_NAME, command);
}

void PrintExamples() {
  // One buffer serves all the composed examples, so each must be printed before the next snprintf
  // overwrites it. Text beyond 159 characters is cut off.
  char line[160];
  Heading("help");
  Example("To display the offline help", "--help | -h");
  Empty();

  Heading("Common commands (no category)");
  std::snprintf(line, sizeof line, "devid -f %s", ZCL_EXAMPLE_PACKAGE_FILE);
  Example("View 4-part IDs in of pkg file  ", line);
  Example("Display list of supported devices", "--list");
  Empty();

  Heading("show");
  Example("List basic device details using index", "-i 1 show --all");
  Example("List basic device details using --dev", "--dev 1 show --all");
  Example("List basic device details using --pci", "--pci 0000:8F:00.0 show --all");
  Example("Display package version", "--dev 0000:3B:00.0 show --pkg_ver");
  Example("Display in json format", "--json --dev 1 show -d");
  Example("Capture json output in file", "--json show.json --dev 1 show -d");
  Empty();

  Heading("nvm");
  Example("Get NVM config option", "--dev 1 nvm --getoption mac_address --scope 0");
  std::snprintf(line, sizeof line, "--dev 1 nvm --setoption mac_address --scope 0 --value %s", ZCL_EXAMPLE_MAC_DASHED);
  Example("Set NVM config option", line);
  Example("Verify installed firmware", "--dev eth1 nvm --verify");
  std::snprintf(line, sizeof line, "nvm --list -f %s", ZCL_EXAMPLE_PACKAGE_FILE);
  Example("View contents of the package file", line);
  Empty();

  Heading("fw");
  std::snprintf(line, sizeof line, "--dev 1 fw --update -f %s", ZCL_EXAMPLE_PACKAGE_FILE);
  Example("Install firmware", line);
  Example("Reset firmware", "--dev 0000:3B:00.0 fw --reset");
  Empty();

  Heading("debug");
  std::snprintf(line, sizeof line, "--dev %s debug --coredump", ZCL_EXAMPLE_MAC_COLON);
  Example("Retrieve coredump", line);
  Empty();
}

}  // namespace

void zclPrintUsageText() {
  Heading("NAME");
  Body(ZCL_PROGRAM_NAME);
  Empty();

  Heading("DESCRIPTION");
  Body("Korvane Orvex-C/E/S Firmware update, Configuration and Debug utility. ");
  Body("It supports 3 modes of execution. Interactive mode, Oneline Mode and Batch Mode.");
  Empty();

  Heading("SYNOPSIS");
  PrintLine("%4s %s %s", " ", ZCL_PROGRAM_NAME, "[OPTIONS] <COMMAND> [Params]");
  Empty();

  Heading("OPTIONS");
  Body("-v|--version       : Shows the version of the utility");
  Body("-h|--help          : Lists the available commands");
  Body("-i|--index         : Index of the target");
  Body("--search           : Search for a keyword(s) to match the relevant Commands");
  Body("--pci              : NIC PCI address");
  Body("--dev              : Index or MAC or NIC PCI address or NIC interface");
  Body("-j|--json          : List the output in JSON format");
  Empty();

  if (!gPtrCurrentDevice) {
    Heading("Generic commands (Interface/device not required)");
    Dashes(48);
    Body("-v|--version       : Shows the version of the utility");
    Body("-h|--help          : Lists the available commands");
    Body("-l|--list          : Lists all the supported devices with target indexes");
    Body("-d|--list_devices  : Lists all the supported devices with basic information");
    Body("--batch            : Enter into batch mode");
    Body("devid              : Query Korvane device id's");
    Body("quit               : Quits application (applicable in interactive mode only) ");
  }
  Empty();

  // With a device selected, only the commands in its own table are listed.
  if (gPtrCurrentDevice) {
    Heading("Command categories (require specifying device - index or PCIE BDF or MAC)");
    Dashes(73);
    zclPrintCommandListing(gPtrCurrentDevice->PtrCommandTable);
  } else {
    // The array ends at the first entry whose Table is null, so a category without a table would
    // hide those after it.
    for (const ZCL_CATEGORY* category = gCommandCategories; category->Table; ++category) {
      // The generic commands were already written out by hand above.
      if (std::strcmp(category->Title, kGenericTitle) == 0) continue;
      Empty();
      // Interface may be null; a category that has one gets a heading naming both platform and
      // interface.
      if (category->Interface) {
        PrintLine("%4s %s '%s' %s '%s'", " ", "Commands for platform", category->Title, "and interface",
                  category->Interface);
        PrintLine("%4s %.*s", " ", 79, "---------------------------------------------------------------------------------");
      } else {
        Heading(category->Title);
        Dashes(79);
      }
      zclPrintCommandListing(category->Table);
    }
  }

  Empty();
  Empty();
  Heading("EXAMPLES :");
  Empty();
  PrintExamples();

  PrintLine("%2s %-50s %3s %s", " ", "Enter into interactive mode", ":", ZCL_PROGRAM_NAME);
  TopExample("Enter into batch mode", "--dev 1 --batch batch.txt");
  Empty();

  TopExample("To display the command output in json format", "--json --dev 1 show -d");
  TopExample("To capture the json output in a file", "--json show.json --dev 1 show -d");
  Empty();

  // The quote opened before the program name is closed after --help in the last argument, so the
  // whole command line appears quoted.
  PrintLine("%2s %s '%s %s", " ", "Run", ZCL_PROGRAM_NAME,
            "--dev <index|MAC|PCIe BDF> COMMAND --help' for more information on a command.");
  Empty();
}

void zclPrintUsage() {
  // Only this entry point records that usage was shown; calling zclPrintUsageText directly leaves
  // the flag alone.
  gUsagePrinted = true;
  zclPrintUsageText();
}

void zclPrintVersion() {
  Empty();
  PrintLine("%.*s", 79, "---------------------------------------------------------------------------------");
  PrintLine("%s v%s - %s (%s) ", ZCL_PRODUCT_NAME, ZCL_VERSION, ZCL_MAKER_NOTICE, ZCL_BUILD_STRING);
  PrintLine("%.*s", 79, "---------------------------------------------------------------------------------");
  Empty();
}
