#pragma once
// Module memory read from the adapter for the decoders: each 128-byte area is two firmware reads
// of 64 bytes through the port's I2C master.
#include <cstdint>

#include "tamsel_lib/hal/nic/module/module_memory.h"

class ModuleFirmwareSource : public ModulePageSource {
 public:
  ModuleFirmwareSource(uint32_t handle, uint16_t port) : Handle(handle), Port(port) {}
  // False when a piece of the area cannot be read (a page the module does not have, a failed
  // request): the decoders then leave out the rows of that area.
  bool ReadPage(const ModulePageId& id, ModuleHalfPage& out) override;

 private:
  uint32_t Handle;
  uint16_t Port;
};
