#include "tamsel_lib/hal/nic/base/tamsel_device.h"

#include <vector>

namespace {

struct TamselDeviceList {
  bool Held = false;
  std::vector<std::unique_ptr<TamselDevice>> Devices;
};

TamselDeviceList& List() {
  static TamselDeviceList list;
  return list;
}

}  // namespace

bool TamselDeviceListHeld() { return List().Held; }

void TamselDeviceListReset() {
  List().Devices.clear();
  List().Held = true;
}

void TamselDeviceListRelease() {
  List().Devices.clear();
  List().Held = false;
}

TamselDevice* TamselDeviceListAdd(std::unique_ptr<TamselDevice> device) {
  if (!device) return nullptr;
  auto& list = List();
  list.Held = true;
  list.Devices.push_back(std::move(device));
  TamselDevice* added = list.Devices.back().get();
  added->ProductHandle = static_cast<uint32_t>(list.Devices.size());
  return added;
}

uint32_t TamselDeviceListCount() { return static_cast<uint32_t>(List().Devices.size()); }

TamselDevice* TamselFindDevice(uint32_t productHandle) {
  auto& list = List();
  if (productHandle == 0 || productHandle > list.Devices.size()) return nullptr;
  return list.Devices[productHandle - 1].get();
}
