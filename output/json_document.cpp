#include "output/json_document.h"


#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/log.h"
#include "output/messages.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"

bool gJsonEnabled = false;

namespace {

std::string Limited(const char* text, size_t max) {
  if (!text) return std::string();
  // Longer text is cut at max bytes, which may split a UTF-8 character; Quoted then escapes the
  // bytes left over, so the output stays well formed.
  size_t n = strnlen(text, max);
  return std::string(text, n);
}

JSON_NODE MakeNode(uint32_t kind, const char* internalName, const char* key) {
  JSON_NODE node;
  node.Kind = kind;
  node.InternalName = Limited(internalName, JSON_NAME_MAX);
  node.Key = Limited(key, JSON_NAME_MAX);
  return node;
}

bool IsContainer(const JSON_NODE* node) { return node->Kind == JSON_OBJECT || node->Kind == JSON_ARRAY; }

// Child arrays grow in powers of two from 4, as the record layout asks.
void Reserve(JSON_NODE* parent) {
  size_t cap = parent->Children.capacity();
  if (parent->Children.size() < cap) return;
  // The fifth child takes the capacity from 4 to 8, the ninth to 16. Growing moves the children,
  // so a pointer to a child does not outlast later adds to the same parent.
  size_t next = cap < 4 ? 4 : cap * 2;
  parent->Children.reserve(next);
}

uint32_t AppendCopy(JSON_NODE* parent, const JSON_NODE& node) {
  // Refusing null here lets a caller pass the result of zclJsonCollections() or zclJsonInterface()
  // straight to an add call, even when there is no document.
  if (!parent) return ZCL_STATUS_INVALID_SYNTAX;
  if (!IsContainer(parent)) {
    PrintError("[SJson] Object '%s' <-- '%s' can only be added into Named array or object", parent->Key.c_str(),
               node.Key.c_str());
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  // This may move the existing children before the copy is taken, so node must not be one of
  // parent's own children.
  Reserve(parent);
  parent->Children.push_back(node);  // deep copy: the caller keeps its node
  return ZCL_STATUS_SUCCESS;
}

void Blanks(std::string& out, int count) { out.append(static_cast<size_t>(count > 0 ? count : 0), ' '); }

// Length of the well-formed UTF-8 sequence at text[at], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    // A smaller second byte would encode a value below U+10000, which has a shorter form.
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    // Only the second byte has a range that depends on the first; later ones are plain
    // continuation bytes. For example, ED A0 80 fails at k = 1 because A0 is above the limit of
    // 9F, while ED 9F BF passes.
    if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return 0;
  }
  return length;
}

void Escaped(std::string& out, unsigned char c) {
  char esc[8];
  std::snprintf(esc, sizeof esc, "\\u%04X", c);
  out += esc;
}

// Keys and texts are escaped when printed so the document always parses: quotes, backslashes
// and control characters, and bytes that are not well-formed UTF-8 (a text from a file name or
// a device in another code page), which are written as the character of the same number.
void Quoted(std::string& out, const std::string& text) {
  out.push_back('"');
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20) {
      Escaped(out, c);
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (size_t length = Utf8SequenceLength(text, i)) {
      out.append(text, i, length);
      // The loop's own increment steps over the last byte: a three-byte character at 5 sets i to
      // 7, and the next round starts at 8.
      i += length - 1;
    } else {
      Escaped(out, c);
    }
  }
  out.push_back('"');
}

bool PrintNode(const JSON_NODE& node, int level, bool inArray, std::string& out);

// A keyed object or array cannot stand directly in a JSON array, so there it gets a pair of braces
// around it and x shifts its content one step right. At level 0 outside an array the key has 3
// blanks and the children, printed at level 2, have 9. At level 2 inside an array the outer brace
// has 9 blanks, the key 12 and the children, at level 5, have 18.
bool PrintContainer(const JSON_NODE& node, int level, bool inArray, std::string& out) {
  const bool array = node.Kind == JSON_ARRAY;
  const int m = level + 1;
  const int x = inArray ? 1 : 0;
  if (inArray) {
    Blanks(out, 3 * m);
    out += "{\n";
  }
  Blanks(out, 3 * m + 3 * x);
  if (!node.Key.empty()) {
    Quoted(out, node.Key);
    out += ": ";
  }
  out += array ? "[\n" : "{\n";
  bool first = true;
  for (const JSON_NODE& child : node.Children) {
    if (!first) out += ",\n";
    first = false;
    // The child is told about this container, not about the one around it: only the direct parent
    // decides whether a pair needs its own braces.
    if (!PrintNode(child, m + x + 1, array, out)) {
      PrintError("[Json] Unable to create output for Object '%s'", child.InternalName.c_str());
      return false;
    }
  }
  out += "\n";
  Blanks(out, 3 * m + 3 * x);
  out += array ? "]" : "}";
  if (inArray) {
    out += "\n";
    Blanks(out, 3 * m);
    out += "}";
  }
  return true;
}

// Returns false only for an unknown Kind, and a container passes that failure up. The text printed
// until then stays in out, so the caller has to discard it.
bool PrintNode(const JSON_NODE& node, int level, bool inArray, std::string& out) {
  switch (node.Kind) {
    case JSON_NULL:
    case JSON_NUMBER:
    case JSON_BOOL: {
      Blanks(out, 3 * level + 3);
      if (!node.Key.empty()) {
        Quoted(out, node.Key);
        out += ": ";
      }
      // The longest value is a quoted hex number such as "0xFFFFFFFF", 12 characters. Hex is
      // quoted because JSON has no hex numbers.
      char value[32];
      if (node.Kind == JSON_NULL)
        std::snprintf(value, sizeof value, "null");
      else if (node.Kind == JSON_BOOL)
        std::snprintf(value, sizeof value, "%s", node.Bool ? "true" : "false");
      else if (node.NumberFormat == JSON_NUMBER_HEX)
        std::snprintf(value, sizeof value, "\"0x%X\"", node.Number);
      else
        std::snprintf(value, sizeof value, "%u", node.Number);
      out += value;
      return true;
    }
    case JSON_STRING_ELEMENT:
      Blanks(out, 3 * level + 3);
      Quoted(out, node.Text);
      return true;
    case JSON_PAIR:
      Blanks(out, 3 * level + 3);
      if (inArray) out += "{ ";
      Quoted(out, node.Key);
      out += ": ";
      Quoted(out, node.Text);
      if (inArray) out += " }";
      return true;
    case JSON_OBJECT:
    case JSON_ARRAY:
      return PrintContainer(node, level, inArray, out);
    default:
      return false;
  }
}

// ---- the process-wide document ----
struct JsonDocument {
  // False in a fresh JsonDocument, so assigning one to gDocument both releases the old tree and
  // closes the document to further adds. zclJsonInitialize sets it last, after the members are
  // made.
  bool Exists = false;
  bool ToFile = false;
  std::string FileName;
  JSON_NODE Utility, Collections, Logs, Interface, Arguments;
};

JsonDocument gDocument;
// Name and version are kept outside gDocument so that they survive its reset. The name also
// appears in the file error of zclJsonInitialize, so it has to be set before that call to show up
// there.
std::string gProgramName = "velmar";
std::string gVersion;

const char kSystemName[] = "linux";

void CreateMembers() {
  gDocument.Utility = MakeNode(JSON_OBJECT, "utility", "utility");
  gDocument.Collections = MakeNode(JSON_OBJECT, "collections", "collections");
  gDocument.Logs = MakeNode(JSON_ARRAY, "logs", "logs");
  gDocument.Interface = MakeNode(JSON_OBJECT, "interface", "interface");
  gDocument.Arguments = MakeNode(JSON_ARRAY, "command_line_argument", "arguments");
}

void ReportFileError() {
  PrintError("Unable to create JSON output file.");
  PrintError("'%s' does not have to write access to create JSON file.", gProgramName.c_str());
}

// Writes to stdout directly, since PrintText and PrintLine print nothing while gJsonEnabled is
// set. The flush puts the text out at once.
void ConsoleDirect(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace

JSON_NODE zclJsonNewObject(const char* internalName, const char* key) {
  return MakeNode(JSON_OBJECT, internalName, key);
}

JSON_NODE zclJsonNewArray(const char* internalName, const char* key) { return MakeNode(JSON_ARRAY, internalName, key); }

uint32_t zclJsonAddPair(JSON_NODE* parent, const char* internalName, const char* key, const char* value) {
  if (!key || !key[0]) {
    PrintError("[Json] Invalid Key value pair. Key and value should not be empty.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (!value || !value[0]) return AppendCopy(parent, MakeNode(JSON_NULL, internalName, key));
  JSON_NODE node = MakeNode(JSON_PAIR, internalName, key);
  node.Text = Limited(value, JSON_VALUE_MAX);
  // Each replacement is one byte for one byte, so the length limit applied above still holds: "a",
  // tab, "b", line feed, "c" becomes "a b,c". Other control characters stay and are escaped by
  // Quoted.
  for (char& c : node.Text) {
    if (c == '\\' || c == '\b' || c == '\t' || c == '\f' || c == '\r' || c == '"')
      c = ' ';
    else if (c == '\n')
      c = ',';
  }
  return AppendCopy(parent, node);
}

uint32_t zclJsonAddPairVerbatim(JSON_NODE* parent, const char* internalName, const char* key, const char* value) {
  if (!key || !key[0]) {
    PrintError("[Json] Invalid Key value pair. Key and value should not be empty.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (!value || !value[0]) return AppendCopy(parent, MakeNode(JSON_NULL, internalName, key));
  JSON_NODE node = MakeNode(JSON_PAIR, internalName, key);
  node.Text = Limited(value, JSON_VALUE_MAX);
  return AppendCopy(parent, node);
}

uint32_t zclJsonAddNumberFormat(JSON_NODE* parent, const char* internalName, const char* key, uint32_t value,
                                uint32_t format) {
  JSON_NODE node = MakeNode(JSON_NUMBER, internalName, key);
  node.Number = value;
  // Any format other than hex falls back to decimal.
  node.NumberFormat = (format == JSON_NUMBER_HEX) ? JSON_NUMBER_HEX : JSON_NUMBER_DECIMAL;
  return AppendCopy(parent, node);
}

uint32_t zclJsonAddNumber(JSON_NODE* parent, const char* internalName, const char* key, uint32_t value) {
  return zclJsonAddNumberFormat(parent, internalName, key, value, JSON_NUMBER_DECIMAL);
}

uint32_t zclJsonAddBool(JSON_NODE* parent, const char* internalName, const char* key, bool value) {
  JSON_NODE node = MakeNode(JSON_BOOL, internalName, key);
  node.Bool = value;
  return AppendCopy(parent, node);
}

uint32_t zclJsonAddString(JSON_NODE* parent, const char* internalName, const char* value) {
  if (!value || !value[0]) {
    PrintError("[SJson] String object is NULL. String value should not be empty.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  JSON_NODE node = MakeNode(JSON_STRING_ELEMENT, internalName, "");
  node.Text = Limited(value, JSON_VALUE_MAX);
  return AppendCopy(parent, node);
}

uint32_t zclJsonAddNode(JSON_NODE* parent, const JSON_NODE* node) {
  if (!node) return ZCL_STATUS_INVALID_SYNTAX;
  return AppendCopy(parent, *node);
}

void zclJsonFree(JSON_NODE* node) {
  if (!node) return;
  // Swapping with an empty vector gives the memory back, which clear() need not do. The node keeps
  // its kind and key and can be filled again.
  std::vector<JSON_NODE>().swap(node->Children);
}

// Appends to out without clearing it. The root's own kind and key are not printed, and a root
// without members still gives an opening and a closing brace.
uint32_t zclJsonRender(const JSON_NODE* root, std::string& out) {
  if (!root) return ZCL_STATUS_INVALID_SYNTAX;
  uint32_t status = ZCL_STATUS_SUCCESS;
  out += "{\n";
  bool first = true;
  for (const JSON_NODE& member : root->Children) {
    // Each member is printed into its own string, so a failed one leaves no partial text in out.
    // The comma is written only after success, so a skipped member leaves no stray separator
    // either.
    std::string text;
    if (!PrintNode(member, 0, false, text)) {
      // A member that cannot be printed is left out; the others still make a whole document.
      PrintError("[Json] Unable to create output for Object '%s'", member.InternalName.c_str());
      status = ZCL_STATUS_INVALID_SYNTAX;
      continue;
    }
    if (!first) out += ",\n";
    first = false;
    out += text;
  }
  out += "\n}\n";
  return status;
}

void zclJsonSetProgram(const char* programName, const char* version) {
  if (programName) gProgramName = Limited(programName, JSON_NAME_MAX);
  if (version) gVersion = Limited(version, JSON_VALUE_MAX);
}

uint32_t zclJsonInitialize(const char* fileName) {
  gJsonEnabled = true;
  gDocument = JsonDocument();
  if (fileName) {
    if (!fileName[0] || !HostProbeWritable(fileName)) {
      gJsonEnabled = false;
      ReportFileError();
      if (HostIsFolder(fileName))
        PrintError("%s", HostFileErrorText(fileName, HostFileError::IsFolder, 0).c_str());
      return ZCL_STATUS_INVALID_SYNTAX;
    }
    gDocument.ToFile = true;
    gDocument.FileName = fileName;
  } else {
    PrintDebug("Displaying JSON output on to screen");
  }
  CreateMembers();
  gDocument.Exists = true;
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclJsonRecordArguments(char** argv, uint32_t argc) {
  if (!gDocument.Exists) return ZCL_STATUS_INVALID_SYNTAX;
  if (!argv) return ZCL_STATUS_SUCCESS;
  for (uint32_t i = 1; i < argc; ++i) {
    const char* word = argv[i] ? argv[i] : "";
    // Counts each backslash twice, as it will be printed. A word of 4095 backslashes counts 8190
    // and is kept; one of 4096 counts 8192, over the limit of 8191, and stops the recording, with
    // the earlier words left in the list.
    size_t doubled = 0;
    for (const char* p = word; *p; ++p) doubled += (*p == '\\') ? 2 : 1;
    if (doubled > JSON_VALUE_MAX) {
      std::printf("ERROR: string size is exceeding allocated size (%d) \n", 8192);
      std::fflush(stdout);
      return ZCL_STATUS_INVALID_SYNTAX;
    }
    // Stored as given: printing escapes each backslash, so the document lists it doubled.
    JSON_NODE node = MakeNode(JSON_STRING_ELEMENT, "command_line_argument", "");
    // Set directly because zclJsonAddString refuses empty text; an empty argument is therefore
    // listed as "".
    node.Text = word;
    uint32_t status = AppendCopy(&gDocument.Arguments, node);
    if (status) return status;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclJsonAddLog(const char* text) {
  if (!gDocument.Exists) return ZCL_STATUS_INVALID_SYNTAX;
  return zclJsonAddString(&gDocument.Logs, "logs", text);
}

// Points into gDocument itself, so whatever is added through it is in the document at once. Ask
// again after a write or reset instead of keeping the pointer, since null is what tells that the
// document is gone.
JSON_NODE* zclJsonCollections() { return gDocument.Exists ? &gDocument.Collections : nullptr; }
JSON_NODE* zclJsonInterface() { return gDocument.Exists ? &gDocument.Interface : nullptr; }

uint32_t zclJsonAddCollection(const JSON_NODE* node) {
  if (!gDocument.Exists) return ZCL_STATUS_INVALID_SYNTAX;
  return zclJsonAddNode(&gDocument.Collections, node);
}

bool zclJsonDocumentExists() { return gDocument.Exists; }

void zclJsonReset() {
  gDocument = JsonDocument();
  gJsonEnabled = false;
}

uint32_t zclJsonWriteDocument(uint32_t exitCode) {
  if (!gDocument.Exists) return ZCL_STATUS_INVALID_SYNTAX;
  uint32_t status = ZCL_STATUS_SUCCESS;
  if (exitCode != 0) {
    ConsoleDirect("ERROR: Operation is not completed successfully.\n\n");
  } else {
    JSON_NODE root = MakeNode(JSON_OBJECT, "", "");
    JSON_NODE top = MakeNode(JSON_OBJECT, gProgramName.c_str(), gProgramName.c_str());

    JSON_NODE utility = MakeNode(JSON_OBJECT, "utility", "utility");
    zclJsonAddPair(&utility, "version", "version", gVersion.c_str());
    zclJsonAddPair(&utility, "timestamp", "timestamp", zclFrontEndTimeText().c_str());
    if (!gDocument.Interface.Children.empty()) AppendCopy(&utility, gDocument.Interface);
    AppendCopy(&utility, gDocument.Arguments);
    zclJsonAddPair(&utility, "system", "system", kSystemName);
    AppendCopy(&top, utility);

    if (!gDocument.Collections.Children.empty()) AppendCopy(&top, gDocument.Collections);

    JSON_NODE state = MakeNode(JSON_OBJECT, "status", "status");
    zclJsonAddNumberFormat(&state, "exit-code", "exit-code", exitCode, JSON_NUMBER_HEX);
    zclJsonAddPair(&state, "status", "status", "success");
    zclJsonAddString(&gDocument.Logs, "logs", "Operation completed successfully.");
    AppendCopy(&state, gDocument.Logs);
    AppendCopy(&top, state);
    AppendCopy(&root, top);

    std::string text;
    zclJsonRender(&root, text);
    if (gDocument.ToFile) {
      // Only a complete document replaces an existing file; a failed write is the run's failure.
      HostOutputFile out;
      if (!HostWriteOutputFile(gDocument.FileName.c_str(), text.data(), text.size(), &out)) {
        // A write that fails (a full disk, a size limit) is no matter of access rights.
        if (out.Error == HostFileError::Write)
          PrintError("Unable to write the JSON output file.");
        else
          ReportFileError();
        PrintError("%s", HostFileErrorText(out).c_str());
        status = ZCL_STATUS_FILE_WRITE_FAILED;
      } else {
        ConsoleDirect("Operation completed successfully.\n\n");
      }
    } else {
      ConsoleDirect(text.c_str());
    }
  }
  // The document is released; gJsonEnabled stays set so the exit path's own lines stay quiet.
  gDocument = JsonDocument();
  return status;
}
