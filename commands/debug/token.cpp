// debug --token: show and save the firmware's claims, write the unsigned token for the signer,
// assemble the signed token from its signature, enable and disable a token.
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "commands/debug/debug_args.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/debug/debug_token.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

// Carries out the token forms of the debug command. nicDebugTokenValidate runs while the command
// line is checked; nicDebugRunToken runs afterwards, asks the firmware whether it supports tokens,
// and branches to one form. Showing claims, enabling and disabling talk to the firmware through
// this product handle, while generating and inserting also read a claims file and write a CBOR
// file. Insert builds its token from the claims file and the signature, not from an earlier
// unsigned file, so both steps need matching claims. Failures are printed here and returned as
// token or file statuses.
uint32_t Handle(const NicDevice* device) { return device->PtrDeviceInfo->ProductHandle; }

// The firmware's refusals of a token and what they mean to the user.
struct EnableError {
  const char* Message;
};
// The position is the meaning: entry 0 belongs to firmware error 1, and so on up to error 11.
// Inserting or reordering lines would attach the wrong text to an error.
const EnableError kEnableErrors[] = {
    {"No active nonce exists on the board."},
    {"Failed to parse the CWT token."},
    {"Invalid encryption algorithm in token."},
    {"Unable to allocate memory to perform authentication."},
    {"The token failed authentication."},
    {"The token is expired."},
    {"The token contains duplicate claims."},
    {"The token cti (nonce) does not match the board's active nonce."},
    {"The token auth_id does not match the board's diagnostic auth id."},
    {"The token contains a claim with an invalid value."},
    {"Unable to allocate memory to save token to NVM."},
};

// A claim's value as shown: a non-zero expiry as local time.
std::string ClaimText(const TokenTableClaim& c) {
  char text[96];
  if (c.Key == TOKEN_CLAIM_EXP && c.Value != 0) {
    std::string when;
    if (zclLocalTimeText(static_cast<int64_t>(c.Value), true, &when)) return when;
  }
  snprintf(text, sizeof text, c.Signed ? "%d" : "%u", c.Signed ? static_cast<int>(c.Value) : c.Value);
  return text;
}

// Tests existence by trying to read the file and dropping the bytes. Any result other than the
// Open error counts as existing, including one caused by the limit of 0, so the content still has
// to be read and checked separately.
bool FileExists(const char* name) {
  std::vector<uint8_t> ignored;
  return HostReadInputFile(name, 0, &ignored) != HostFileError::Open;
}

// --supported_claims / --active_claims.
uint32_t Claims(const DebugArgs& a, NicDevice* device) {
  const bool supported = a.SupportedClaims != 0;
  const char* which = supported ? "supported" : "active";
  const char* key = supported ? "supported-claims" : "active-claims";
  const uint32_t failed =
      supported ? DEBUG_TOKEN_STATUS_SUPPORTED_CLAIMS_FAILED : DEBUG_TOKEN_STATUS_ACTIVE_CLAIMS_FAILED;
  uint32_t count = 0;
  std::vector<TokenTableClaim> claims;
  if (niciDebugTokenGetClaims(Handle(device),
                              supported ? QrixTokenClaimsTable::SUBTYPE_SUPPORTED : QrixTokenClaimsTable::SUBTYPE_ACTIVE,
                              &count, &claims) != 0) {
    PrintError("Failed to get the %s debug token claims.", which);
    return failed;
  }
  if (claims.empty()) {
    PrintError("No %s debug tokens found.", which);
    return DEBUG_TOKEN_STATUS_NO_CLAIMS;
  }
  JSON_NODE object = zclJsonNewObject(key, key);
  for (const TokenTableClaim& c : claims) zclJsonAddPair(&object, c.Name, c.Name, ClaimText(c).c_str());
  if (gJsonEnabled) zclJsonAddCollection(&object);
  if (a.Show) {
    PrintLine(supported ? "Supported Claims" : "Active Claims");
    for (const TokenTableClaim& c : claims) PrintLine("%2s%-10s   : %s", "", c.Name, ClaimText(c).c_str());
    return 0;
  }
  JSON_NODE root = zclJsonNewObject("root", "");
  std::string text;
  if (zclJsonAddNode(&root, &object) != 0 || zclJsonRender(&root, text) != 0) {
    PrintError("Unable to create a JSON root node.");
    return DEBUG_TOKEN_STATUS_JSON_ROOT_FAILED;
  }
  HostOutputFile out;
  if (!HostWriteOutputFile(a.FileText, text.data(), text.size(), &out)) {
    PrintError("Failed to create the file %s", a.FileText);
    PrintError("%s", HostFileErrorText(out).c_str());
    return TAMSEL_STATUS_NIC_FILE_WRITE_FAILURE;
  }
  PrintLine("Operation completed successfully.");
  return 0;
}

// The default token file name carries the board's serial number when one can be read.
std::string TokenFileName(const DebugArgs& a, NicDevice* device, bool isSigned) {
  // A name given by the user is taken as it is; the serial lookup and the character filter below
  // apply to the default name alone.
  if (a.OutputFile) return a.OutputFileText;
  std::string serial;
  // Two sources are tried in turn: the FRU data in the NVM, then the VPD field "SN". If both fail
  // or hold nothing usable, the serial stays empty and the name is built without it.
  if (niciNvmGetFRUDataFromNvmDirectory(Handle(device), 1, &serial) != 0 || serial.empty()) {
    serial.clear();
    if (niciVpdReadField(Handle(device), "SN", &serial) != 0 || serial == "N/A") serial.clear();
  }
  while (!serial.empty() && (serial.back() == ' ' || serial.back() == '\0')) serial.pop_back();
  // The serial becomes part of a file name: keep only characters that cannot change the folder.
  for (char& ch : serial)
    if (!isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') ch = '_';
  const char* kind = isSigned ? "signed" : "unsigned";
  // A serial read as "AB12/3  " loses its trailing blanks first and then its slash, which gives
  // "niccwt_AB12_3_unsigned.cbor". With the two steps swapped the blanks would have become
  // underscores. Without a serial the name is "niccwt_unsigned.cbor".
  return serial.empty() ? std::string("niccwt_") + kind + ".cbor" : "niccwt_" + serial + "_" + kind + ".cbor";
}

// Why an input file could not be read, with the bound when it is too large.
std::string ReadFailure(const char* path, HostFileError error, int errnoValue, size_t limit) {
  if (error == HostFileError::TooLarge)
    return niciFormat("'%s' is larger than the %zu bytes a token file may hold.", path, limit);
  return HostFileErrorText(path, error, errnoValue);
}

// Writes a token file; signed tokens are grants, readable by their owner only.
uint32_t WriteToken(const std::string& name, const std::vector<uint8_t>& token, bool isSigned) {
  HostOutputFile out;
  const bool ok = isSigned ? HostWriteOutputFileOwnerOnly(name.c_str(), token.data(), token.size(), &out)
                           : HostWriteOutputFile(name.c_str(), token.data(), token.size(), &out);
  if (!ok) {
    PrintDebug("Failed to write the CBOR data into the file \"%s\".", name.c_str());
    PrintError("%s", HostFileErrorText(out).c_str());
    return TAMSEL_STATUS_NIC_FILE_WRITE_FAILURE;
  }
  PrintLine("Successfully created %s CBOR debug token file \"%s\"", isSigned ? "signed" : "unsigned", name.c_str());
  return 0;
}

// --generate and --insert share everything but the last step.
uint32_t MakeToken(const DebugArgs& a, NicDevice* device, bool isSigned) {
  const uint32_t failed = isSigned ? DEBUG_TOKEN_STATUS_INSERT_FAILED : DEBUG_TOKEN_STATUS_GENERATE_FAILED;
  const char* failure = isSigned ? "Failed to generate the signed CBOR debug token file."
                                 : "Failed to generate the unsigned CBOR debug token file.";
  TokenClaims claims;
  if (niciDebugTokenGetAuthIds(Handle(device), &claims) != 0) {
    PrintError("Failed to get the debug authorization ID's.");
    return DEBUG_TOKEN_STATUS_AUTH_IDS_FAILED;
  }
  if (!FileExists(a.FileText)) {
    PrintError("File '%s' does not exist", a.FileText);
    return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
  }
  std::vector<uint8_t> signature;
  if (isSigned) {
    if (!FileExists(a.SignatureFileText)) {
      PrintError("File '%s' does not exist", a.SignatureFileText);
      return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
    }
    int err = 0;
    const HostFileError read = HostReadInputFile(a.SignatureFileText, TOKEN_FILE_MAX, &signature, &err);
    if (read != HostFileError::None || signature.empty()) {
      PrintDebug("Failed to read the signature file '%s'", a.SignatureFileText);
      PrintError("%s", read != HostFileError::None
                           ? ReadFailure(a.SignatureFileText, read, err, TOKEN_FILE_MAX).c_str()
                           : niciFormat("The signature file '%s' is empty.", a.SignatureFileText).c_str());
      PrintError("%s", failure);
      return failed;
    }
  }
  std::string message;
  if (uint32_t status = nicExtractTokenClaims(a.FileText, &claims, &message)) {
    // One error line per line of the message (the failure, then why).
    for (size_t from = 0; from <= message.size();) {
      const size_t end = std::min(message.find('\n', from), message.size());
      PrintError("%s", message.substr(from, end - from).c_str());
      from = end + 1;
    }
    return status;
  }
  claims.Algorithm = TOKEN_ALGORITHM;
  std::vector<uint8_t> token;
  const bool built = isSigned ? nicBuildSignedToken(claims, signature, &token) : nicBuildUnsignedToken(claims, &token);
  if (!built || WriteToken(TokenFileName(a, device, isSigned), token, isSigned) != 0) {
    PrintError("%s", failure);
    return failed;
  }
  return 0;
}

uint32_t Enable(const DebugArgs& a, NicDevice* device) {
  if (!FileExists(a.FileText)) {
    PrintError("File '%s' does not exist", a.FileText);
    return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
  }
  std::vector<uint8_t> token;
  int err = 0;
  if (const HostFileError read = HostReadInputFile(a.FileText, TOKEN_FILE_MAX, &token, &err);
      read != HostFileError::None) {
    PrintDebug("nicReadFileData failed with status 0x%x", TAMSEL_STATUS_NIC_FILE_READ_FAILURE);
    PrintError("%s", ReadFailure(a.FileText, read, err, TOKEN_FILE_MAX).c_str());
    PrintError("Failed to enable the debug token");
    return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
  }
  const uint32_t status = niciDebugTokenEnable(Handle(device), token);
  if (status == 0) {
    PrintLine("Debug token enabled successfully.");
    return 0;
  }
  const uint32_t e = status - TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE;
  if (e >= 1 && e <= std::size(kEnableErrors)) {
    PrintError("%s", kEnableErrors[e - 1].Message);
    return DEBUG_TOKEN_STATUS_ENABLE_FAILED + e;
  }
  PrintError("Failed to enable the debug token.");
  return DEBUG_TOKEN_STATUS_ENABLE_FAILED;
}

// Reads the active claims first, so that having nothing to disable is reported with its own status
// and the disable request is not sent.
uint32_t Disable(NicDevice* device) {
  uint32_t count = 0;
  std::vector<TokenTableClaim> claims;
  if (niciDebugTokenGetClaims(Handle(device), QrixTokenClaimsTable::SUBTYPE_ACTIVE, &count, &claims) != 0) {
    PrintError("Failed to get the active debug token claims.");
    return DEBUG_TOKEN_STATUS_ACTIVE_CLAIMS_FAILED;
  }
  if (count == 0) {
    PrintError("No active debug tokens found.");
    return DEBUG_TOKEN_STATUS_NO_ACTIVE_TOKEN;
  }
  if (niciDebugTokenDisable(Handle(device)) != 0) {
    PrintError("Failed to disable the debug token.");
    return DEBUG_TOKEN_STATUS_DISABLE_FAILED;
  }
  PrintLine("Debug token disabled successfully.");
  return 0;
}

}  // namespace

// What the table cannot say: the claims forms take either --show or a file with its name.
uint32_t nicDebugTokenValidate(const DebugArgs& a) {
  // With --show the --file option must be absent; without it a file name must be present. The test
  // looks at FileText and not at File because the text of --file is optional, so the flag alone
  // does not prove a name. Giving neither option is refused as well.
  if ((a.SupportedClaims || a.ActiveClaims) && (a.Show ? a.File != 0 : a.FileText == nullptr))
    return DEBUG_CMD_STATUS_INVALID_SYNTAX;
  return 0;
}

uint32_t nicDebugRunToken(const DebugArgs& a, NicDevice* device) {
  bool supported = false;
  // A failed query and a clear "no" are treated alike, and no form runs in either case.
  if (niciDebugTokenSupported(Handle(device), &supported) != 0 || !supported) {
    PrintError("Debug token is not supported by the active firmware.");
    return DEBUG_TOKEN_STATUS_NOT_SUPPORTED;
  }
  if (a.SupportedClaims || a.ActiveClaims) return Claims(a, device);
  if (a.Generate) return MakeToken(a, device, false);
  if (a.Insert) return MakeToken(a, device, true);
  if (a.Enable) return Enable(a, device);
  // Disable is what remains after the five other forms. A new row that uses this handler without a
  // branch above would end up disabling the token.
  return Disable(device);
}
