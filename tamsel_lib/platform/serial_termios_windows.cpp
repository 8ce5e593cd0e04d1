// Windows has no termios and no pseudo-terminals: the simulated serial devices are not offered
// there, and real ports come from the Windows backend of serial.h.
#include "tamsel_lib/platform/serial_termios.h"

namespace {

class NoSerialPorts : public SerialPorts {
 public:
  uint32_t ListPorts(std::vector<std::string>& names) override {
    names.clear();
    return SERIAL_OK;
  }
  uint32_t Open(const std::string&, uint64_t&) override { return SERIAL_NOT_FOUND; }
  uint32_t Configure(uint64_t, const SerialPortSettings&) override { return SERIAL_INVALID_HANDLE; }
  uint32_t Purge(uint64_t) override { return SERIAL_INVALID_HANDLE; }
  uint32_t Flush(uint64_t) override { return SERIAL_INVALID_HANDLE; }
  uint32_t Write(uint64_t, const uint8_t*, size_t, size_t& written) override {
    written = 0;
    return SERIAL_INVALID_HANDLE;
  }
  uint32_t Read(uint64_t, uint8_t*, size_t, size_t& got) override {
    got = 0;
    return SERIAL_INVALID_HANDLE;
  }
  uint32_t Close(uint64_t) override { return SERIAL_INVALID_HANDLE; }
};

}  // namespace

std::unique_ptr<SerialPorts> MakeTermiosSerialPorts() { return std::make_unique<NoSerialPorts>(); }

bool PseudoTerminal::Open() { return false; }
long PseudoTerminal::Read(uint8_t*, size_t, uint32_t) { return -1; }
bool PseudoTerminal::Write(const uint8_t*, size_t) { return false; }
void PseudoTerminal::Close() { terminal_.clear(); }
