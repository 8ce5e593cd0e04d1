/*
 * Keeps one program-wide service table whose pointers start out null.
 */
#include "tamsel_lib/platform/platform.h"

namespace {
PlatformServices gPlatform;
}

PlatformServices& Platform() { return gPlatform; }
void SetPlatform(const PlatformServices& services) { gPlatform = services; }
