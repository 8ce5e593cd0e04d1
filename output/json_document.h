#pragma once
// The JSON result document: a tree of JSON_NODE records that command handlers fill while a
// one-line command runs, printed once by the exit path with a fixed layout of our own (three
// blanks for the first level, six more per level, pairs inside arrays on one line).
#include <cstdint>
#include <string>
#include <vector>

#include "output/zcl_status.h"

enum : uint32_t {
  JSON_NULL = 0,            // "key": null
  JSON_OBJECT = 1,          // "key": { members }
  JSON_STRING_ELEMENT = 2,  // "value" (inside arrays)
  JSON_NUMBER = 3,          // "key": 5 or "key": "0x5"
  JSON_PAIR = 4,            // "key": "value"
  JSON_ARRAY = 5,           // "key": [ elements ]
  JSON_BOOL = 6,            // "key": true|false
};

enum : uint32_t { JSON_NUMBER_DECIMAL = 0, JSON_NUMBER_HEX = 1 };

constexpr size_t JSON_NAME_MAX = 1023;   // internal name and key
constexpr size_t JSON_VALUE_MAX = 8191;  // text value

// One node. A node owns its children; adding a node to a parent stores a deep copy, so the
// caller keeps (and releases) what it built.
struct JSON_NODE {
  uint32_t Kind = JSON_NULL;
  std::string InternalName;  // used only in error messages
  std::string Key;           // may be empty
  std::string Text;          // JSON_PAIR / JSON_STRING_ELEMENT value
  uint32_t NumberFormat = JSON_NUMBER_DECIMAL;
  uint32_t Number = 0;       // JSON_NUMBER value
  bool Bool = false;         // JSON_BOOL value
  std::vector<JSON_NODE> Children;
};

// Tree building for handlers. Every add returns 0, ZCL_STATUS_INVALID_SYNTAX (bad key/value, or
// the parent is not an object or array) or ZCL_STATUS_NO_MEMORY.
JSON_NODE zclJsonNewObject(const char* internalName, const char* key);
JSON_NODE zclJsonNewArray(const char* internalName, const char* key);
// A JSON_PAIR, or JSON_NULL when value is null or empty. In the value, backslash, backspace,
// tab, form feed, carriage return and '"' become a blank, and a line feed becomes ",".
uint32_t zclJsonAddPair(JSON_NODE* parent, const char* internalName, const char* key, const char* value);
// A JSON_PAIR whose value keeps every character (a message that quotes a name); printing escapes
// it, so the document still parses.
uint32_t zclJsonAddPairVerbatim(JSON_NODE* parent, const char* internalName, const char* key, const char* value);
uint32_t zclJsonAddNumber(JSON_NODE* parent, const char* internalName, const char* key, uint32_t value);
uint32_t zclJsonAddNumberFormat(JSON_NODE* parent, const char* internalName, const char* key, uint32_t value,
                                uint32_t format);
uint32_t zclJsonAddBool(JSON_NODE* parent, const char* internalName, const char* key, bool value);
uint32_t zclJsonAddString(JSON_NODE* parent, const char* internalName, const char* value);
uint32_t zclJsonAddNode(JSON_NODE* parent, const JSON_NODE* node);
void zclJsonFree(JSON_NODE* node);  // releases all descendants

// Prints a root node's members ("{\n", members at level 0 separated by ",\n", "\n}\n").
// Keys and string elements are escaped (\", \\, control characters and bytes that are not
// well-formed UTF-8 as \u00XX) so the output always parses. Returns 0 or
// ZCL_STATUS_INVALID_SYNTAX (a member could not be printed).
uint32_t zclJsonRender(const JSON_NODE* root, std::string& out);

// ---- The process-wide document ----

// JSON output is on and its document exists: PrintText and PrintLine print nothing. Set by
// zclJsonInitialize, cleared when it fails; it stays set after the document was written so the
// exit path's trailing lines do not follow the document.
extern bool gJsonEnabled;

// Names the program in the document: the top object's key and the "version" pair.
void zclJsonSetProgram(const char* programName, const char* version);

// Creates the document for the file fileName, or for the standard output when null. The file is
// only checked for writability here (an existing file is left untouched); it is created or
// replaced when the document is written. Failure prints two errors and returns
// ZCL_STATUS_INVALID_SYNTAX with gJsonEnabled cleared.
uint32_t zclJsonInitialize(const char* fileName);

// Adds every word after the program name to "arguments", with each backslash doubled.
uint32_t zclJsonRecordArguments(char** argv, uint32_t argc);

// Adds a string element to "logs" (PrintError uses it with "Error: %s").
uint32_t zclJsonAddLog(const char* text);

// The document's "collections" object (handlers add their result objects here) and its
// "interface" object; null when there is no document.
JSON_NODE* zclJsonCollections();
JSON_NODE* zclJsonInterface();
// Adds a deep copy of node to "collections".
uint32_t zclJsonAddCollection(const JSON_NODE* node);

// Writes the document once with the exit code. 0: the document goes to the stream (and, for a
// file, "Operation completed successfully." to the console); otherwise only
// "ERROR: Operation is not completed successfully." on the console. Releases the document.
// ZCL_STATUS_FILE_WRITE_FAILED when the file could not be written whole (the file named then
// keeps its old content, unless it is a device or FIFO written in place).
uint32_t zclJsonWriteDocument(uint32_t exitCode);

// True while a document exists (between initialise and write).
bool zclJsonDocumentExists();
// Drops the document and clears gJsonEnabled without writing (tests, failed set-up).
void zclJsonReset();
