#pragma once
// Runs of the program take turns writing an adapter's NVM. A firmware update writes its package
// into the staging item in many requests and then asks the firmware to install it; a second
// run writing between them would mix two packages, or have one run report a version the other
// installed. So every write of an adapter's NVM, from the first request to the last, holds the
// adapter's lock (one per PCI segment and bus, the functions of one adapter sharing it). A
// second run waits for it a bounded time and then gives up; a run already holding the lock
// takes it again at no cost, so an operation may hold it around the operations it calls.
#include <cstdint>
#include <memory>
#include <string>

// How long a run waits for another run's write to end, in seconds: a large package takes
// minutes. VELMAR_LOCK_WAIT (0 to 3600 seconds) chooses another bound.
constexpr uint32_t NVM_WRITE_LOCK_WAIT_SECONDS = 600;
constexpr uint32_t NVM_WRITE_LOCK_WAIT_MAX_SECONDS = 3600;

class NvmWriteLock {
 public:
  NvmWriteLock() = default;
  NvmWriteLock(const NvmWriteLock&) = delete;
  NvmWriteLock& operator=(const NvmWriteLock&) = delete;
  ~NvmWriteLock() { Release(); }

  // 0 once held; TAMSEL_STATUS_NIC_ADAPTER_BUSY when another run held it for the whole wait,
  // TAMSEL_STATUS_NIC_ADAPTER_LOCK_FAILED when the lock file could not be had safely (Text says
  // why), TAMSEL_STATUS_NOT_NIC_FAMILY for an unknown handle.
  uint32_t Acquire(uint32_t handle);
  void Release();

  std::string Text;  // for a failure: one sentence naming the lock file and the reason

 private:
  std::string key_;
};
