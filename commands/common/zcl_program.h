#pragma once
// The program's name, version and build, as the front end and the commands print them.

constexpr const char* ZCL_PROGRAM_NAME = "velmar";
constexpr const char* ZCL_PRODUCT_NAME = "Velmar";
constexpr const char* ZCL_VERSION = "239.1.169.0";
constexpr const char* ZCL_BUILD_STRING = "Bld-120.52.39.155.24.0";
constexpr const char* ZCL_MAKER_NOTICE = "Copyright (c) 2026 Korvane";
