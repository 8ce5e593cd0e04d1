#pragma once
// Downloads from the maker's documentation endpoint over HTTPS: the metadata document of an
// adapter and the firmware package it names.
//
// Settings: the endpoint (an https:// base URL) and an optional CA bundle file come from the
// environment (VELMAR_ONLINE_ENDPOINT, VELMAR_ONLINE_CA_BUNDLE) or else from tamsel.ini
// (ONLINE_UPDATE_ENDPOINT, ONLINE_UPDATE_CA_BUNDLE); without either, the maker's host and the
// system's CA store. VELMAR_ONLINE_TIMEOUT / ONLINE_UPDATE_TIMEOUT (seconds, default 30) bound
// the connection set-up and any stretch without data.
//
// Every transfer verifies the peer's certificate and host name, follows at most 5 redirects,
// speaks HTTPS only (also after a redirect) and refuses a URL outside the endpoint.
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* ONLINE_DEFAULT_ENDPOINT = "https://docs.korvane.example";
constexpr uint32_t ONLINE_DEFAULT_TIMEOUT_SECONDS = 30;
// The longest a whole transfer may take, however steadily the server sends: ample for the
// largest package on a slow line, short enough that a trickling server cannot hold a run.
constexpr uint32_t ONLINE_DEFAULT_DEADLINE_SECONDS = 1800;
// The metadata document is read into memory; a larger one is refused.
constexpr size_t ONLINE_METADATA_MAX = 1u << 20;
// No firmware package is anywhere near this size; a larger download is refused.
constexpr uint64_t ONLINE_PACKAGE_MAX = 1ull << 30;

struct OnlineSettings {
  std::string Endpoint = ONLINE_DEFAULT_ENDPOINT;  // without a trailing '/'
  std::string CaBundle;                            // empty: the system's CA store
  uint32_t TimeoutSeconds = ONLINE_DEFAULT_TIMEOUT_SECONDS;
  uint32_t DeadlineSeconds = ONLINE_DEFAULT_DEADLINE_SECONDS;
};

// The system file of online update settings, unless VELMAR_ONLINE_CONFIG names another.
constexpr const char ONLINE_CONFIG_FILE[] = "/etc/velmar/tamsel.ini";
std::string niciOnlineConfigPath();

// The settings in force (environment first, then the online configuration file, then the
// defaults); the file is read only when this user or root owns it and nobody else may write it.
// An endpoint that is not an https:// URL with a host is refused: false and *problem says why.
bool niciOnlineSettings(OnlineSettings* settings, std::string* problem);

// Whether url begins with the endpoint's scheme and host followed by "/".
bool niciOnlineUrlAllowed(const OnlineSettings& settings, const std::string& url);

// Outcome of a transfer: 0, or TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE with *error in words (a
// refused URL, libcurl's error text, or the file that could not be written).
uint32_t niciDownloadToMemory(const OnlineSettings& settings, const std::string& url, size_t maxBytes,
                              std::vector<uint8_t>* bytes, std::string* error);
// Writes to a temporary name beside `path` and renames it there only when the whole transfer
// succeeded; an existing file of that name is never replaced (refused before the transfer).
uint32_t niciDownloadToFile(const OnlineSettings& settings, const std::string& url, const std::string& path,
                            std::string* error);

// The metadata document's answer for one adapter.
enum class OnlineMetadata { Found, NoData, NotFound };
// Line by line (lines read in pieces of at most 255 characters): a line holding "No Data
// available" ends the search; the first line holding `key` gives the text between the first
// pair of double quotes after its first ':' (and before the next ',').
OnlineMetadata niciOnlineMetadataField(const std::string& document, const char* key, std::string* value);

// "<endpoint>/docsearch/PCI-ID=vvvv:dddd:ssss:ssss".
std::string niciOnlineMetadataUrl(const OnlineSettings& settings, uint16_t vendorId, uint16_t deviceId,
                                  uint16_t subsystemVendorId, uint16_t subsystemId);
