// The queries of the identity and health views: temperatures, the last crash, the certificate
// provisioning state and the NVM configuration measurement.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/info/info_messages.h"

namespace {

// The driver answers the temperatures from the properties of its class (no method).
constexpr QrixDriverMethod kTemperature{
    "KRVN_DeviceTemperature", nullptr, {}, {{"raw_output", QrixMethodOutputTo::ResponseMessage, 0, 0}}};

constexpr QrixRequestRow kRequests[] = {
    {.Type = QRIX_REQ_TEMPERATURE, .Method = &kTemperature},
    {.Type = QRIX_REQ_CRASH_TIMESTAMP},
    {.Type = QRIX_REQ_CERT_STATE, .CmdErrs = {{1, 3}}},
    {.Type = QRIX_REQ_NVM_MEASUREMENT},
};

}  // namespace

std::span<const QrixRequestRow> QrixInfoRequests() { return kRequests; }
