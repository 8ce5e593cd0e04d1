#pragma once
// Security descriptors for the Windows file layer. Only the Windows files include this.
#include <windows.h>

// A protected DACL that lets only this user and the Administrators group in: what mode 0600 is
// on the POSIX side.
class HostWinOwnerOnlySecurity {
 public:
  HostWinOwnerOnlySecurity() = default;
  HostWinOwnerOnlySecurity(const HostWinOwnerOnlySecurity&) = delete;
  HostWinOwnerOnlySecurity& operator=(const HostWinOwnerOnlySecurity&) = delete;
  ~HostWinOwnerOnlySecurity();
  bool Make();
  PSECURITY_DESCRIPTOR Descriptor() const { return descriptor_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Puts that DACL on an open file or folder (opened with WRITE_DAC): the security given at
// creation is not honoured everywhere (wine keeps its default), so owner-only files get it
// explicitly as well.
bool HostWinApplyOwnerOnly(HANDLE file);

// Whether an open file belongs to this user (or, unless userOnly, to Administrators or SYSTEM,
// the counterparts of root).
bool HostWinHandleOwnedHere(HANDLE file, bool userOnly);
// Whether the file's DACL lets anyone other than its owner, Administrators and SYSTEM write it
// (a missing DACL lets everyone).
bool HostWinOthersMayWrite(HANDLE file);
// Whether the file's DACL is exactly what HostWinOwnerOnlySecurity makes: only this user and
// Administrators are let in.
bool HostWinOwnerOnly(HANDLE file);
