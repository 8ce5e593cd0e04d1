#include "common/replay.h"

#include <cstdio>
#include <cstdlib>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/platform/platform.h"

namespace fuzz {

namespace {

constexpr const char* kOut = "qrixptvb_out";
constexpr const char* kOutLength = "qrixptvb_out_length";

// Lowest byte first, as Answer reads it: 258 becomes 02 01 00 00.
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Forwards to the simulated driver and keeps every QrixPtVb out buffer.
class RecordingDriver : public DriverManagement {
 public:
  RecordingDriver(DriverManagement* inner, std::vector<uint8_t>* stream) : inner_(inner), stream_(stream) {}
  uint32_t InvokeMethod(const std::string& instance, const std::string& className, const std::string& method,
                        const DriverValues& in, DriverValues& out) override {
    uint32_t rc = inner_->InvokeMethod(instance, className, method, in, out);
    // A failed call leaves nothing in the stream; an empty buffer still leaves its four length
    // bytes.
    if (method == "QrixPtVb" && rc == 0)
      if (const DriverValue* v = FindDriverValue(out, kOut)) {
        PutU32(*stream_, static_cast<uint32_t>(v->Bytes.size()));
        stream_->insert(stream_->end(), v->Bytes.begin(), v->Bytes.end());
      }
    return rc;
  }
  uint32_t ReadProperties(const std::string& instance, const std::string& className, DriverValues& out) override {
    return inner_->ReadProperties(instance, className, out);
  }

 private:
  DriverManagement* inner_;
  std::vector<uint8_t>* stream_;
};

}  // namespace

// The input is borrowed, not copied, so it must outlive this object.
ReplayDriver::ReplayDriver(const uint8_t* data, size_t size)
    : Driver([this](const std::string& method, const DriverValues&, DriverValues& out) { return Answer(method, out); }),
      data_(data),
      size_(size) {}

uint32_t ReplayDriver::Answer(const std::string& method, DriverValues& out) {
  // Property reads end here too, since Driver passes the class name as the method.
  if (method != "QrixPtVb") return DRIVER_METHOD_MISSING;
  if (size_ < 4) return 1;  // the adapter stopped answering
  size_t length = size_t{data_[0]} | size_t{data_[1]} << 8 | size_t{data_[2]} << 16 | size_t{data_[3]} << 24;
  data_ += 4;
  size_ -= 4;
  // A mutated length is cut to what is left: 16 announced with 2 bytes remaining gives those 2,
  // and the next call fails.
  if (length > size_) length = size_;
  out.push_back(DriverNumber(kOutLength, length));
  out.push_back(DriverBytes(kOut, std::vector<uint8_t>(data_, data_ + length)));
  data_ += length;
  size_ -= length;
  return 0;
}

void RecordSeedIfAsked(const std::vector<uint8_t>& prefix, const std::function<void(uint32_t handle)>& calls) {
  const char* file = std::getenv("VELMAR_FUZZ_RECORD");
  if (!file) return;
  std::vector<uint8_t> stream = prefix;
  {
    sim::SimTestHost host("default");
    if (!host.Ok()) Fail("cannot make the simulated host to record from");
    // Takes the current driver before SetPlatform replaces it, so the recorder forwards to the
    // simulation and not to itself.
    RecordingDriver recorder(Platform().Driver, &stream);
    PlatformServices p = Platform();
    p.Driver = &recorder;
    SetPlatform(p);
    calls(AddOneDevice(host.InstanceNames("adapter0").at(0)));
    TamselDeviceListRelease();
  }
  FILE* f = std::fopen(file, "wb");
  if (!f || std::fwrite(stream.data(), 1, stream.size(), f) != stream.size() || std::fclose(f) != 0)
    Fail("cannot write the recorded seed");
  // Ends the process so that no fuzzing follows a recording.
  std::exit(0);
}

}  // namespace fuzz
