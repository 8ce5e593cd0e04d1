// HTTPS downloads through libcurl for the online update.
#include "tamsel_lib/hal/nic/update/online_download.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output/log.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kUserAgent = "libcurl-agent/1.0";

// A setting: the environment first, then the library's configuration file.
std::string Setting(const char* environment, const char* key, const std::vector<INI_ENTRY>& ini) {
  std::string value;
  if (Host().GetEnvironment(environment, value) && !value.empty()) return value;
  for (const INI_ENTRY& e : ini)
    if (e.Key == key) return e.Value;
  return {};
}

// "https://host[:port]" of an endpoint, or empty when it is not one.
std::string SchemeAndHost(const std::string& url) {
  constexpr const char kScheme[] = "https://";
  if (url.compare(0, sizeof kScheme - 1, kScheme) != 0) return {};
  const size_t end = url.find_first_of("/?#", sizeof kScheme - 1);
  const std::string result = url.substr(0, end);
  if (result.size() == sizeof kScheme - 1 || result.find_first_of("@ \t\r\n\\") != std::string::npos) return {};
  return result;
}

struct Sink {
  std::vector<uint8_t>* Memory = nullptr;
  size_t MaxBytes = 0;
  HostOutputFile* File = nullptr;
  bool Overflow = false;
  CURL* Handle = nullptr;
};

size_t WriteData(char* data, size_t size, size_t count, void* user) {
  Sink* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // The body of a redirect is no part of the document.
  long code = 0;
  if (curl_easy_getinfo(sink->Handle, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code >= 300 && code < 400)
    return n;
  if (sink->Memory != nullptr) {
    if (sink->Memory->size() + n > sink->MaxBytes) {
      sink->Overflow = true;
      return 0;
    }
    sink->Memory->insert(sink->Memory->end(), data, data + n);
    return n;
  }
  return HostOutputWrite(sink->File, data, n) ? n : 0;
}

// Sets one option; a failure is traced with the option's name and libcurl's words for it.
template <class T>
bool SetOption(CURL* curl, CURLoption option, const char* name, T value, std::string* error) {
  const CURLcode code = curl_easy_setopt(curl, option, value);
  if (code == CURLE_OK) return true;
  LibDebug("%s: status: %s\n", name, curl_easy_strerror(code));
  *error = std::string(name) + ": " + curl_easy_strerror(code);
  return false;
}
#define VELMAR_CURL_SET(curl, option, value, error) SetOption(curl, option, #option, value, error)

uint32_t Transfer(const OnlineSettings& settings, const std::string& url, Sink* sink, std::string* error) {
  if (!niciOnlineUrlAllowed(settings, url)) {
    LibDebug("niciDownloadData: URL outside the documentation endpoint refused: %s\n", url.c_str());
    *error = "the URL " + url + " is outside the documentation endpoint " + settings.Endpoint;
    return TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE;
  }
  static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  CURL* curl = initialized ? curl_easy_init() : nullptr;
  if (curl == nullptr) {
    LibDebug("curl_easy_init: status: %s\n", "failed");
    *error = "the HTTPS client could not be started";
    return TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE;
  }
  char detail[CURL_ERROR_SIZE] = {};
  const long timeout = static_cast<long>(settings.TimeoutSeconds);
  bool ok = VELMAR_CURL_SET(curl, CURLOPT_URL, url.c_str(), error) &&
            VELMAR_CURL_SET(curl, CURLOPT_SSL_VERIFYPEER, 1L, error) &&
            VELMAR_CURL_SET(curl, CURLOPT_SSL_VERIFYHOST, 2L, error) &&
            // Redirects are followed here, each checked against the endpoint's host.
            VELMAR_CURL_SET(curl, CURLOPT_FOLLOWLOCATION, 0L, error) &&
            VELMAR_CURL_SET(curl, CURLOPT_PROTOCOLS_STR, "https", error) &&
            VELMAR_CURL_SET(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https", error) &&
            VELMAR_CURL_SET(curl, CURLOPT_USERAGENT, kUserAgent, error) &&
            VELMAR_CURL_SET(curl, CURLOPT_WRITEFUNCTION, WriteData, error) &&
            VELMAR_CURL_SET(curl, CURLOPT_WRITEDATA, static_cast<void*>(sink), error) &&
            // A server answering with an error page must not become the package.
            VELMAR_CURL_SET(curl, CURLOPT_FAILONERROR, 1L, error) &&
            // A server that stalls, while connecting or mid-transfer, must not hang the program.
            VELMAR_CURL_SET(curl, CURLOPT_CONNECTTIMEOUT, timeout, error) &&
            VELMAR_CURL_SET(curl, CURLOPT_LOW_SPEED_LIMIT, 1L, error) &&
            VELMAR_CURL_SET(curl, CURLOPT_LOW_SPEED_TIME, timeout, error) &&
            // One that keeps sending a byte now and then is stopped by the total deadline.
            VELMAR_CURL_SET(curl, CURLOPT_TIMEOUT, static_cast<long>(settings.DeadlineSeconds), error) &&
            VELMAR_CURL_SET(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ONLINE_PACKAGE_MAX), error) &&
            VELMAR_CURL_SET(curl, CURLOPT_NOSIGNAL, 1L, error) &&
            VELMAR_CURL_SET(curl, CURLOPT_ERRORBUFFER, detail, error);
  if (ok && !settings.CaBundle.empty())
    ok = VELMAR_CURL_SET(curl, CURLOPT_CAINFO, settings.CaBundle.c_str(), error);
  // Without a CA bundle of its own the system's trust decides; on Windows that is the certificate
  // store, which curl (built without any CA file) consults only when asked.
  else if (ok && HostTrustStoreIsNative())
    ok = VELMAR_CURL_SET(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA), error);
  sink->Handle = curl;
  const uint64_t started = Host().TickMs();
  for (long hops = 0; ok; ++hops) {
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    char* next = nullptr;
    if (code == CURLE_OK && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 300 &&
        status < 400 && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next != nullptr) {
      const std::string to = next;
      const uint64_t spent = (Host().TickMs() - started) / 1000;
      if (hops + 1 > kMaxRedirects) {
        *error = "the server redirected more than " + std::to_string(kMaxRedirects) + " times";
        ok = false;
      } else if (!niciOnlineUrlAllowed(settings, to)) {
        LibDebug("niciDownloadData: redirect outside the documentation endpoint refused: %s\n", to.c_str());
        *error = "the server redirected to " + to + ", outside the documentation endpoint " + settings.Endpoint;
        ok = false;
      } else if (spent >= settings.DeadlineSeconds) {
        *error = "the download did not finish within " + std::to_string(settings.DeadlineSeconds) + " seconds";
        ok = false;
      } else {
        ok = VELMAR_CURL_SET(curl, CURLOPT_URL, to.c_str(), error) &&
             VELMAR_CURL_SET(curl, CURLOPT_TIMEOUT, static_cast<long>(settings.DeadlineSeconds - spent), error);
      }
      continue;
    }
    if (code != CURLE_OK) {
      const char* words = detail[0] != '\0' ? detail : curl_easy_strerror(code);
      LibDebug("curl_easy_perform: status: %s\n", words);
      ok = false;
      if (sink->Overflow)
        *error = "the document is larger than expected";
      else if (code == CURLE_OPERATION_TIMEDOUT && (Host().TickMs() - started) / 1000 >= settings.DeadlineSeconds)
        *error = "the download did not finish within " + std::to_string(settings.DeadlineSeconds) + " seconds (" +
                 words + ")";
      else if (code == CURLE_OPERATION_TIMEDOUT)
        *error = "the server sent no data for " + std::to_string(settings.TimeoutSeconds) + " seconds (" + words + ")";
      else if (sink->File != nullptr && sink->File->Error != HostFileError::None)
        *error = HostFileErrorText(*sink->File);
      else
        *error = words;
    } else if (status >= 300 && status < 400) {
      *error = "the server answered " + std::to_string(status) + " without saying where to";
      ok = false;
    }
    break;
  }
  curl_easy_cleanup(curl);
  return ok ? 0 : TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE;
}

}  // namespace

// The server and the CA it is trusted by are never taken from the folder the program runs in
// (anyone able to write there could choose them): the environment, else a system file.
std::string niciOnlineConfigPath() {
  std::string path;
  if (Host().GetEnvironment("VELMAR_ONLINE_CONFIG", path) && !path.empty()) return path;
  return ONLINE_CONFIG_FILE;
}

bool niciOnlineSettings(OnlineSettings* settings, std::string* problem) {
  std::vector<INI_ENTRY> ini;
  std::string ignored;
  const std::string config = niciOnlineConfigPath();
  zclIniReadFile(config.c_str(), ini, &ignored);
  if (!ignored.empty()) LibText(nullptr, 1, "%s The online update settings in it are ignored.\n", ignored.c_str());
  *settings = OnlineSettings{};
  std::string endpoint = Setting("VELMAR_ONLINE_ENDPOINT", "ONLINE_UPDATE_ENDPOINT", ini);
  if (!endpoint.empty()) settings->Endpoint = endpoint;
  while (!settings->Endpoint.empty() && settings->Endpoint.back() == '/') settings->Endpoint.pop_back();
  settings->CaBundle = Setting("VELMAR_ONLINE_CA_BUNDLE", "ONLINE_UPDATE_CA_BUNDLE", ini);
  const std::string timeout = Setting("VELMAR_ONLINE_TIMEOUT", "ONLINE_UPDATE_TIMEOUT", ini);
  if (!timeout.empty()) {
    const uint32_t seconds = zclIniNumber(timeout);
    if (seconds == 0 || seconds > 3600) {
      *problem = "the online update time-out '" + timeout + "' is not a number of seconds from 1 to 3600";
      return false;
    }
    settings->TimeoutSeconds = seconds;
  }
  const std::string deadline = Setting("VELMAR_ONLINE_DEADLINE", "ONLINE_UPDATE_DEADLINE", ini);
  if (!deadline.empty()) {
    const uint32_t seconds = zclIniNumber(deadline);
    if (seconds == 0 || seconds > 86400) {
      *problem = "the online update deadline '" + deadline + "' is not a number of seconds from 1 to 86400";
      return false;
    }
    settings->DeadlineSeconds = seconds;
  }
  if (SchemeAndHost(settings->Endpoint).empty()) {
    *problem = "the documentation endpoint '" + settings->Endpoint + "' is not an https:// URL with a host";
    return false;
  }
  return true;
}

bool niciOnlineUrlAllowed(const OnlineSettings& settings, const std::string& url) {
  const std::string base = SchemeAndHost(settings.Endpoint);
  return !base.empty() && url.size() > base.size() && url.compare(0, base.size(), base) == 0 &&
         url[base.size()] == '/' && url.find_first_of(" \t\r\n") == std::string::npos;
}

uint32_t niciDownloadToMemory(const OnlineSettings& settings, const std::string& url, size_t maxBytes,
                              std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  Sink sink;
  sink.Memory = bytes;
  sink.MaxBytes = maxBytes;
  const uint32_t status = Transfer(settings, url, &sink, error);
  if (status != 0) bytes->clear();
  return status;
}

uint32_t niciDownloadToFile(const OnlineSettings& settings, const std::string& url, const std::string& path,
                            std::string* error) {
  HostPathInfo existing;
  if (HostQueryPath(path.c_str(), &existing, false) || existing.Errno != ENOENT) {
    *error = "'" + path + "' already exists; it is left as it is";
    return TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE;
  }
  if (!niciOnlineUrlAllowed(settings, url)) {
    Sink none;
    return Transfer(settings, url, &none, error);
  }
  HostOutputFile file;
  if (!HostOutputOpen(path.c_str(), &file)) {
    *error = HostFileErrorText(file);
    return TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE;
  }
  Sink sink;
  sink.File = &file;
  uint32_t status = Transfer(settings, url, &sink, error);
  if (status == 0 && !HostOutputCommit(&file)) {
    *error = HostFileErrorText(file);
    status = TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE;
  }
  if (status != 0) HostOutputAbandon(&file);
  return status;
}

OnlineMetadata niciOnlineMetadataField(const std::string& document, const char* key, std::string* value) {
  constexpr size_t kPiece = 255;
  size_t start = 0;
  while (start < document.size()) {
    size_t end = document.find('\n', start);
    end = end == std::string::npos ? document.size() : end + 1;
    for (size_t at = start; at < end; at += kPiece) {
      const std::string line = document.substr(at, std::min(kPiece, end - at));
      if (line.find("No Data available") != std::string::npos) return OnlineMetadata::NoData;
      if (line.find(key) == std::string::npos) continue;
      const size_t colon = line.find(':');
      const size_t open = colon == std::string::npos ? colon : line.find('"', colon);
      const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
      const size_t comma = colon == std::string::npos ? colon : line.find(',', colon);
      if (close == std::string::npos || (comma != std::string::npos && close > comma)) return OnlineMetadata::NotFound;
      *value = line.substr(open + 1, close - open - 1);
      return OnlineMetadata::Found;
    }
    start = end;
  }
  return OnlineMetadata::NotFound;
}

std::string niciOnlineMetadataUrl(const OnlineSettings& settings, uint16_t vendorId, uint16_t deviceId,
                                  uint16_t subsystemVendorId, uint16_t subsystemId) {
  char text[64];
  snprintf(text, sizeof text, "PCI-ID=%04x:%04x:%04x:%04x", vendorId, deviceId, subsystemVendorId, subsystemId);
  return settings.Endpoint + "/docsearch/" + text;
}
