// The metadata document of the online update, as a server sends it: the version and package URL
// fields, and the check that a URL it names stays inside the documentation endpoint.
#include <string>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/update/online_download.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string document(reinterpret_cast<const char*>(data), size);
  OnlineSettings settings;
  settings.Endpoint = "https://docs.example:8443";
  for (const char* key : {"Version", "URL"}) {
    std::string value;
    if (niciOnlineMetadataField(document, key, &value) == OnlineMetadata::Found) {
      fuzz::Check(value.size() < 255, "a field longer than its line piece");
      fuzz::Check(value.find('"') == std::string::npos, "a field with a quote in it");
      if (niciOnlineUrlAllowed(settings, value))
        fuzz::Check(value.rfind("https://docs.example:8443/", 0) == 0, "a URL outside the endpoint allowed");
    }
  }
  return 0;
}
