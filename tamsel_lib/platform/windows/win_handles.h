#pragma once
// Handles handed out to the library as numbers. Only handles this table opened are ever used or
// closed, so a stale or made-up number cannot reach another object of the process.
#include <cstdint>
#include <mutex>
#include <set>

#include "tamsel_lib/platform/windows/win_common.h"

namespace winplat {

class HandleTable {
 public:
  ~HandleTable() {
    for (uint64_t h : open_) CloseHandle(ToHandle(h));
  }
  uint64_t Add(HANDLE h) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t n = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
    open_.insert(n);
    return n;
  }
  // The handle, or INVALID_HANDLE_VALUE when this table did not open it.
  HANDLE Find(uint64_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_.count(n) ? ToHandle(n) : INVALID_HANDLE_VALUE;
  }
  bool Close(uint64_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_.erase(n)) return false;
    return CloseHandle(ToHandle(n)) != 0;
  }

 private:
  static HANDLE ToHandle(uint64_t n) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(n)); }
  std::mutex mutex_;
  std::set<uint64_t> open_;
};

}  // namespace winplat
