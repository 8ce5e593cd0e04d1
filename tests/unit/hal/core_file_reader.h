#pragma once
// A small reader of core files for tests: walks every segment by its header's length (a segment
// with a failure status carries no data, whatever length it names), then takes the master record, and says what does not add up (a bad header, a segment running into
// the record, bytes after it, a record counting another number of segments).
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/debug/coredump_file.h"

struct CoreFileView {
  std::vector<CoreSegmentInfo> Segments;
  std::vector<std::string> Data;  // each segment's data bytes
  CoreRecordInfo Record;
  std::string Error;              // empty when the file walks cleanly
};

inline CoreFileView ReadCoreFile(const std::string& file) {
  CoreFileView v;
  const ConstByteSpan bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  size_t pos = 0;
  while (file.size() - pos > CoreMasterRecord::SIZE) {
    CoreSegmentInfo h;
    if (!niciCoreSegmentDecode(bytes.subspan(pos), &h)) {
      v.Error = "no segment header at offset " + std::to_string(pos);
      return v;
    }
    pos += CoreSegmentHeader::SIZE;
    const size_t length = h.Status == 0 ? h.Length : 0;
    if (length > file.size() - pos || file.size() - pos - length < CoreMasterRecord::SIZE) {
      v.Error = "segment " + std::to_string(v.Segments.size()) + " runs into the master record";
      return v;
    }
    v.Segments.push_back(h);
    v.Data.push_back(file.substr(pos, length));
    pos += length;
  }
  if (file.size() - pos != CoreMasterRecord::SIZE || !niciCoreRecordDecode(bytes.subspan(pos), &v.Record)) {
    v.Error = "no master record at offset " + std::to_string(pos);
    return v;
  }
  if (v.Record.SegmentCount != v.Segments.size())
    v.Error = "the record counts " + std::to_string(v.Record.SegmentCount) + " segments, the file holds " +
              std::to_string(v.Segments.size());
  return v;
}
