#pragma once
// Between the file layer's shared part (host_files_common.cpp) and each system's twin: the one
// whole-file read every input reader is built on.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "tamsel_lib/platform/host_files.h"

// Makes room for n bytes, keeping those already read, and returns the memory (null without it).
using HostGrowFn = std::function<uint8_t*(size_t)>;

// Reads a regular file of at most maxBytes bytes whole (a configuration file also by the owner
// rules); *got receives the count, err the system's error.
HostFileError HostReadWholeFile(const char* path, size_t maxBytes, const HostGrowFn& grow, size_t* got, int& err,
                                bool config);
