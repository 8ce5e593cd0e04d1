#include "tamsel_lib/hal/nic/nvm/nvm_write_lock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_lock.h"

namespace {

// The locks this process holds, by adapter, with the number of holders in the process.
struct Held {
  std::unique_ptr<HostRunLock> Lock;
  uint32_t Holders = 0;
};

std::map<std::string, Held>& Locks() {
  static std::map<std::string, Held> locks;
  return locks;
}

uint32_t WaitMs() {
  std::string text;
  if (!Host().GetEnvironment("VELMAR_LOCK_WAIT", text)) return NVM_WRITE_LOCK_WAIT_SECONDS * 1000;
  char* end = nullptr;
  const unsigned long seconds = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || text[0] == '-' || seconds > NVM_WRITE_LOCK_WAIT_MAX_SECONDS) {
    LibDebug("VELMAR_LOCK_WAIT '%s' ignored: 0 to %u seconds", text.c_str(), NVM_WRITE_LOCK_WAIT_MAX_SECONDS);
    return NVM_WRITE_LOCK_WAIT_SECONDS * 1000;
  }
  return uint32_t(seconds) * 1000;
}

}  // namespace

uint32_t NvmWriteLock::Acquire(uint32_t handle) {
  Release();
  Text.clear();
  const TamselDevice* device = TamselFindDevice(handle);
  if (device == nullptr) return TAMSEL_STATUS_NOT_NIC_FAMILY;
  char name[48];
  std::snprintf(name, sizeof name, "adapter-%04x-%02x.lock", device->Info.Segment, device->Info.Bus);
  Held& held = Locks()[name];
  if (held.Holders == 0) {
    auto lock = std::make_unique<HostRunLock>();
    LibDebug("Taking the NVM write lock %s", name);
    const HostLockResult result = lock->Acquire(name, WaitMs());
    if (result != HostLockResult::Acquired) {
      Locks().erase(name);
      if (result == HostLockResult::Busy) {
        Text = "Another run of the program is writing to this adapter's NVM (lock " + lock->Path +
               "); try again once it has ended.";
        return TAMSEL_STATUS_NIC_ADAPTER_BUSY;
      }
      Text = "The adapter's lock file " + lock->Path +
             (result == HostLockResult::Untrusted
                  ? " or its folder is a link, another user's or writable by others; nothing was written."
                  : std::string(" could not be opened (") + std::strerror(lock->Errno) + "); nothing was written.");
      return TAMSEL_STATUS_NIC_ADAPTER_LOCK_FAILED;
    }
    held.Lock = std::move(lock);
  }
  ++held.Holders;
  key_ = name;
  return 0;
}

void NvmWriteLock::Release() {
  if (key_.empty()) return;
  auto it = Locks().find(key_);
  if (it != Locks().end() && --it->second.Holders == 0) Locks().erase(it);
  key_.clear();
}
