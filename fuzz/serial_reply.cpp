// A serial device's reply to a register read: input = 4 bytes of register address, then the
// reply as it came over the port. Whatever the reply, the parser stays inside it and a value it
// accepts comes from a reply that starts with the echo of the command; and the well-formed reply
// of any value (with or without prompt) gives that value back.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/device/serial_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t address = 0;
  std::memcpy(&address, data, 4);
  char text[32];
  const int n = std::snprintf(text, sizeof text, "r%x\r\n", address);
  const std::string command(text, size_t(n));

  // The reply in a buffer of its exact size, so any read past it is a sanitizer report.
  const size_t length = size - 4;
  std::unique_ptr<uint8_t[]> reply(new uint8_t[length ? length : 1]);
  if (length) std::memcpy(reply.get(), data + 4, length);
  uint32_t value = 0;
  if (hwUartParseRegisterReply(command, reply.get(), length, &value) == 0)
    fuzz::Check(length >= command.size() && std::memcmp(reply.get(), command.data(), command.size()) == 0,
                "a reply without the echo was accepted");

  // Round trip: the value is taken from the address bytes again, reversed.
  const uint32_t expected = __builtin_bswap32(address);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%x", expected);
  for (const char* tail : {"\r\n>", "\r\n"}) {
    const std::string good = command + digits + tail;
    if (good.size() > SERIAL_REPLY_KEPT) continue;  // only 31 characters are kept
    uint32_t back = 0;
    fuzz::Check(hwUartParseRegisterReply(command, reinterpret_cast<const uint8_t*>(good.data()), good.size(), &back) ==
                        0 &&
                    back == expected,
                "a well-formed reply did not give its value back");
  }
  return 0;
}
