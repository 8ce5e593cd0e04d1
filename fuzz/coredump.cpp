// The firmware's component list pages (response and host buffer, page after page) as the core
// dump collection cuts them, and the core file records read back. Properties: a page adds only
// whole entries, never more than its buffer holds or its count and length allow; a segment
// header that decodes encodes back to the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <vector>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/debug/coredump.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "unit/hal/core_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<uint8_t> list;
  for (int n = 0; n < 8 && in.remaining_bytes(); ++n) {
    std::vector<uint8_t> response = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 24));
    std::vector<uint8_t> buffer = in.ConsumeBytes<uint8_t>(
        in.ConsumeIntegralInRange<size_t>(0, QrixCoredumpListRequest::BUFFER_SIZE));
    const size_t before = list.size();
    CoreListPage page = niciCoreDumpListPage(response, buffer, &list);
    const size_t added = list.size() - before;
    fuzz::Check(added == page.Entries * QrixCoredumpListEntry::SIZE, "entries and bytes disagree");
    fuzz::Check(added <= buffer.size(), "a page added more than its buffer");
    fuzz::Check(page.Entries <= QrixGet(response, QrixCoredumpListResponse::ENTRY_COUNT), "more entries than counted");
    fuzz::Check(added <= QrixGet(response, QrixCoredumpListResponse::DATA_LENGTH), "more bytes than announced");
    if (page.Entries == 0 || !page.More) break;
  }

  const std::string rest = in.ConsumeRemainingBytesAsString();
  CoreFileView view = ReadCoreFile(rest);
  if (rest.size() >= CoreSegmentHeader::SIZE) {
    CoreSegmentInfo h;
    const ConstByteSpan bytes(reinterpret_cast<const uint8_t*>(rest.data()), CoreSegmentHeader::SIZE);
    if (niciCoreSegmentDecode(bytes, &h)) {
      auto again = niciCoreSegmentEncode(h);
      // Bytes 20..23 and 40..63 are not fields a reader keeps: compare the declared ones.
      for (const QrixField& f : CoreSegmentHeader::FIELDS)
        if (f.Offset != CoreSegmentHeader::RESERVED.Offset)
          fuzz::Check(std::memcmp(again.data() + f.Offset, bytes.data() + f.Offset, f.Width) == 0,
                      "a decoded header encodes to other bytes");
    }
  }
  (void)view;
  return 0;
}
