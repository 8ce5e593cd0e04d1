#include "unit/windows/fake_wbem.h"

#include <cwchar>
#include <map>
#include <set>
#include <sstream>

namespace fakewbem {
namespace {

using winplat::Narrow;
using winplat::Wide;

// "Class.Method: in-list -> out-list" with "type name" items; "Class: properties" for classes
// read as instances. Types: u8 u16 u32 u64 s32 bool string u8[].
constexpr const char* kSchema[] = {
    "KRVN_HwDeviceAccess.QrixPtVb: u32 qrixptvb_in_length, u32 qrixptvb_out_length, u8[] qrixptvb_in"
    " -> u32 qrixptvb_out_length, u8[] qrixptvb_out",
    "KRVN_HwDeviceAccess.QrixPt: u32 msg_length, u8[] hw_msg -> u32 msg_length, u8[] hw_msg",
    "KRVN_HwDeviceAccess.Bar0Read32: u32 offset -> u32 value",
    "KRVN_HwDeviceAccess.ReadReg32: u32 offset -> u32 value",
    "KRVN_HwDeviceAccess.PCICfgRead32: u32 offset -> u32 value",
    "KRVN_HwDeviceAccess.Bar0Write32: u32 offset, u32 value ->",
    "KRVN_HwDeviceAccess.WriteReg32: u32 offset, u32 value ->",
    "KRVN_HwDeviceAccess.WriteReg32Block: u32 grc_offset, u32 dword_cnt, u8[] buffer ->",
    "KRVN_HwDeviceAccess.DriverGetMode: -> u32 mode",
    "KRVN_HwDeviceAccess.DriverSetMode: u32 mode_to_set ->",
    "KRVN_NVRAMAccess.GetDirectoryEntries: u32 length -> u8[] buffer",
    "KRVN_NVRAMAccess.GetDirectoryInfo: -> u32 num_dir_entries, u32 dir_entry_length",
    "KRVN_NVRAMAccess.GetNvmOpt: u32 length, u16 option_num, u8 dimensions, u16 index_0, u16 index_1, u16 index_2,"
    " u16 index_3 -> u8[] out_buff",
    "KRVN_NVRAMAccess.SetNvmOpt: u32 length, u16 option_num, u8 dimensions, u16 index_0, u16 index_1, u16 index_2,"
    " u16 index_3, u8[] in_buff ->",
    "KRVN_NVRAMAccess.Create: u16 dir_type, u16 dir_ordinal, u16 dir_ext, u16 dir_attr, u32 dir_item_length ->",
    "KRVN_NVRAMAccess.Modify: u16 dir_index, u32 offset, u32 length, u8[] buffer ->",
    "KRVN_NVRAMAccess.Read: u16 dir_index, u32 length, u32 offset -> u8[] buffer",
    "KRVN_NVRAMAccess.FlushNvm: u32 dummy ->",
    "KRVN_NVRAMAccess.InstallUpdate: u8 install_type -> u32 result, u32 problem_item, bool reset_required,"
    " u32 installed_items_0, u32 installed_items_1",
    "KRVN_NVRAMAccess.GetFwHealthStatus: -> u32 FwHealthStatus",
    "KRVN_NVRAMAccess.GetNvmLastError: -> u32 ErrorCode",
    "KRVN_FwCoredump.CoredumpList: u16 seq_num -> u16 total_segments, u8 flags, u32 length, u8[] buffer",
    "KRVN_FwCoredump.CoredumpInitiate: u16 segment_id, u16 component_id, u8 flags ->",
    "KRVN_FwCoredump.CoredumpRetrieve: u16 segment_id, u16 component_id, u8 flags, u16 seq_num"
    " -> u8 flags, u32 length, u8[] buffer",
    "KRVN_FwCoredump.CoredumpVerGet: -> u32 length, u8[] buffer",
    "KRVN_FwCoredump.QueryCoredumpFromHostRamBufferSize: -> u32 BufferLength",
    "KRVN_FwCoredump.GetCoredumpFromHostRam: u32 BufferLength -> u32 BufferLength, u8[] buffer",
    "KRVN_FwCoredump.DbgfsBufferInfo: u32 type -> u32 max_buf_size",
    "KRVN_FwCoredump.DbgFsRetrieveBuffer: u32 type, u32 BufferLength -> u64 producer_ptr, u32 BufferLength,"
    " u8[] buffer",
    "KRVN_ExtendedStats.QueryPcieStats: u32 pcie_qstats_length -> u32 pcie_qstats_length, u8[] buffer",
    "KRVN_FuncInfo.FuncQCfg: -> u32 length, u8[] buffer",
    "KRVN_FwCli.FwCli: string command -> u32 length, u8[] buffer",
    "KRVN_FWTime.SetFwTime: s32 time_zone, u16 year, u8 month, u8 day, u8 hour, u8 minute, u8 second,"
    " u16 millisecond ->",
    "KRVN_DeviceTemperature: u32 raw_output_length, u8[] raw_output",
    "KRVN_Debug: string DebugText",
};

CIMTYPE TypeOf(const std::string& t) {
  if (t == "u8") return CIM_UINT8;
  if (t == "u16") return CIM_UINT16;
  if (t == "u32") return CIM_UINT32;
  if (t == "u64") return CIM_UINT64;
  if (t == "s32") return CIM_SINT32;
  if (t == "bool") return CIM_BOOLEAN;
  if (t == "string") return CIM_STRING;
  if (t == "u8[]") return CIM_UINT8 | CIM_FLAG_ARRAY;
  return CIM_ILLEGAL;
}

std::vector<Property> ParseList(const std::string& text) {
  std::vector<Property> out;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::stringstream words(item);
    std::string type, name;
    if (words >> type >> name) out.push_back({Wide(name), TypeOf(type)});
  }
  return out;
}

bool VariantFits(const VARIANT& v, CIMTYPE t) {
  if (v.vt == VT_NULL || v.vt == VT_EMPTY) return true;
  switch (t) {
    case CIM_UINT8: return v.vt == VT_UI1;
    case CIM_UINT16:
    case CIM_UINT32:
    case CIM_SINT32: return v.vt == VT_I4;
    case CIM_UINT64:
    case CIM_STRING: return v.vt == VT_BSTR;
    case CIM_BOOLEAN: return v.vt == VT_BOOL;
    case CIM_UINT8 | CIM_FLAG_ARRAY: return v.vt == (VT_ARRAY | VT_UI1);
    default: return false;
  }
}

// A property value as the simulated driver takes it; false when null.
bool ToDriverValue(const Property& p, const VARIANT& v, DriverValue& out) {
  out = DriverValue();
  out.Name = Narrow(p.Name);
  switch (v.vt) {
    case VT_NULL:
    case VT_EMPTY: return false;
    case VT_UI1: out.Number = v.bVal; return true;
    case VT_I4:
      out.Number = p.Type == CIM_SINT32 ? uint64_t(int64_t(v.lVal)) : uint64_t(uint32_t(v.lVal));
      return true;
    case VT_BOOL: out.Number = v.boolVal ? 1 : 0; return true;
    case VT_BSTR:
      if (p.Type == CIM_UINT64) {
        out.Number = wcstoull(v.bstrVal, nullptr, 10);
        return true;
      }
      out.IsArray = true;
      for (char c : Narrow(v.bstrVal)) out.Bytes.push_back(uint8_t(c));
      return true;
    case VT_ARRAY | VT_UI1: {
      out.IsArray = true;
      LONG lo = 0, hi = -1;
      SafeArrayGetLBound(v.parray, 1, &lo);
      SafeArrayGetUBound(v.parray, 1, &hi);
      for (LONG i = lo; i <= hi; ++i) {
        uint8_t b = 0;
        SafeArrayGetElement(v.parray, &i, &b);
        out.Bytes.push_back(b);
      }
      return true;
    }
    default: return false;
  }
}

// A value of the simulated driver as WMI would carry it for that CIM type.
bool FromDriverValue(const DriverValue& d, CIMTYPE t, VARIANT& v) {
  VariantInit(&v);
  if (t == (CIM_UINT8 | CIM_FLAG_ARRAY)) {
    if (!d.IsArray) return false;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, ULONG(d.Bytes.size()));
    for (LONG i = 0; i < LONG(d.Bytes.size()); ++i) {
      uint8_t b = d.Bytes[size_t(i)];
      SafeArrayPutElement(v.parray, &i, &b);
    }
    return true;
  }
  if (t == CIM_STRING) {
    if (!d.IsArray) return false;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(Wide(std::string(d.Bytes.begin(), d.Bytes.end())).c_str());
    return true;
  }
  if (d.IsArray) return false;
  switch (t) {
    case CIM_UINT8: v.vt = VT_UI1; v.bVal = BYTE(d.Number); return true;
    case CIM_UINT16:
    case CIM_UINT32:
    case CIM_SINT32: v.vt = VT_I4; v.lVal = LONG(uint32_t(d.Number)); return true;
    case CIM_BOOLEAN: v.vt = VT_BOOL; v.boolVal = d.Number ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case CIM_UINT64:
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(std::to_wstring(d.Number).c_str());
      return true;
    default: return false;
  }
}

// Class definitions, method signatures, parameter sets, instances and error objects alike.
class Object final : public IWbemClassObject, public IErrorInfo {
 public:
  Object(std::vector<Property> props, const Class* cls, Counters& counters)
      : counters_(counters), cls_(cls) {
    for (auto& p : props) {
      Slot s;
      s.P = p;
      VariantInit(&s.V);
      s.V.vt = VT_NULL;
      slots_.push_back(s);
    }
  }
  ~Object() {
    for (auto& s : slots_) VariantClear(&s.V);
  }
  // Sets a value without the Put checks (for answers this fake builds).
  void Set(const std::wstring& name, VARIANT& v) {
    for (auto& s : slots_)
      if (s.P.Name == name) {
        VariantClear(&s.V);
        s.V = v;
        VariantInit(&v);
        return;
      }
    VariantClear(&v);
  }
  const std::vector<Property> Properties() const {
    std::vector<Property> out;
    for (auto& s : slots_) out.push_back(s.P);
    return out;
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IWbemClassObject) {
      *out = static_cast<IWbemClassObject*>(this);
    } else if (riid == IID_IErrorInfo) {
      *out = static_cast<IErrorInfo*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // IWbemClassObject
  HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
    for (auto& s : slots_)
      if (s.P.Name == name) {
        if (value) {
          VariantInit(value);
          VariantCopy(value, &s.V);
        }
        if (type) *type = s.P.Type;
        if (flavor) *flavor = 0;
        return S_OK;
      }
    return WBEM_E_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE Put(LPCWSTR name, LONG, VARIANT* value, CIMTYPE) override {
    for (auto& s : slots_)
      if (s.P.Name == name) {
        if (!value || !VariantFits(*value, s.P.Type)) {
          ++counters_.BadVariants;
          return WBEM_E_TYPE_MISMATCH;
        }
        VariantClear(&s.V);
        return VariantCopy(&s.V, value);
      }
    return WBEM_E_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Next(LONG, BSTR* name, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
    if (next_ >= slots_.size()) return WBEM_S_NO_MORE_DATA;
    Slot& s = slots_[next_++];
    if (name) *name = SysAllocString(s.P.Name.c_str());
    if (value) {
      VariantInit(value);
      VariantCopy(value, &s.V);
    }
    if (type) *type = s.P.Type;
    if (flavor) *flavor = 0;
    return WBEM_S_NO_ERROR;
  }
  HRESULT STDMETHODCALLTYPE EndEnumeration() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject** out) override {
    *out = new Object(Properties(), nullptr, counters_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR name, LONG, IWbemClassObject** in, IWbemClassObject** out) override {
    if (in) *in = nullptr;
    if (out) *out = nullptr;
    if (!cls_) return WBEM_E_NOT_FOUND;
    for (const Method& m : cls_->Methods)
      if (m.Name == name) {
        // Like WMI: a method without inputs has no in-signature.
        if (in && !m.In.empty()) *in = new Object(m.In, nullptr, counters_);
        if (out && !m.Out.empty()) *out = new Object(m.Out, nullptr, counters_);
        return S_OK;
      }
    return WBEM_E_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }

  // IErrorInfo
  HRESULT STDMETHODCALLTYPE GetGUID(GUID* g) override {
    *g = GUID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* b) override {
    *b = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* b) override {
    *b = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* b) override {
    *b = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* c) override {
    *c = 0;
    return S_OK;
  }

 private:
  struct Slot {
    Property P;
    VARIANT V;
  };
  Counters& counters_;
  const Class* cls_;
  std::vector<Slot> slots_;
  size_t next_ = 0;
  ULONG refs_ = 1;
};

// Class.InstanceName="..." with only \" and \\ as escapes.
bool ParseMethodPath(const std::wstring& path, std::wstring& cls, std::string& instance) {
  const std::wstring key = L".InstanceName=\"";
  const size_t dot = path.find(key);
  if (dot == std::wstring::npos || dot == 0 || path.size() < dot + key.size() + 1 || path.back() != L'"')
    return false;
  cls = path.substr(0, dot);
  std::wstring inner = path.substr(dot + key.size(), path.size() - dot - key.size() - 1), name;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == L'"') return false;
    if (inner[i] == L'\\') {
      if (i + 1 >= inner.size() || (inner[i + 1] != L'"' && inner[i + 1] != L'\\')) return false;
      ++i;
    }
    name += inner[i];
  }
  instance = Narrow(name);
  return true;
}

class Services final : public IWbemServices {
 public:
  Services(DriverManagement& target, std::vector<Class> schema, Counters& counters)
      : target_(target), schema_(std::move(schema)), counters_(counters) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IWbemServices) {
      *out = static_cast<IWbemServices*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  HRESULT STDMETHODCALLTYPE GetObject(const BSTR path, LONG, IWbemContext*, IWbemClassObject** out,
                                      IWbemCallResult**) override {
    *out = nullptr;
    std::wstring p(path, SysStringLen(path));
    if (p.find(L'.') == std::wstring::npos && p.find(L':') == std::wstring::npos) {
      ++counters_.ClassLookups;
      const Class* c = Find(p);
      if (!c) return WBEM_E_NOT_FOUND;
      looked_.insert(p);
      *out = new Object({}, c, counters_);
      return S_OK;
    }
    // \\computer\root\wmi:Class.InstanceName="..."
    const size_t colon = p.find(L"\\root\\wmi:");
    std::wstring cls;
    std::string instance;
    if (p.rfind(L"\\\\", 0) != 0 || colon == std::wstring::npos || colon <= 2 ||
        !ParseMethodPath(p.substr(colon + 10), cls, instance)) {
      ++counters_.BadPaths;
      return WBEM_E_INVALID_OBJECT_PATH;
    }
    const Class* c = Find(cls);
    if (!c || c->Properties.empty()) return WBEM_E_NOT_FOUND;
    counters_.Instances.push_back(instance);
    DriverValues values;
    const uint32_t rc = target_.ReadProperties(instance, Narrow(cls), values);
    if (rc == DRIVER_METHOD_MISSING) return WBEM_E_NOT_FOUND;
    if (rc != 0) return (rc & 0x80000000u) ? HRESULT(rc) : HRESULT(WBEM_E_FAILED);
    auto* object = new Object(c->Properties, nullptr, counters_);
    Fill(*object, c->Properties, values);
    *out = object;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR path, const BSTR method, LONG, IWbemContext*,
                                       IWbemClassObject* inParams, IWbemClassObject** outParams,
                                       IWbemCallResult**) override {
    if (outParams) *outParams = nullptr;
    ++counters_.ExecMethods;
    std::wstring cls;
    std::string instance;
    if (!ParseMethodPath(std::wstring(path, SysStringLen(path)), cls, instance)) {
      ++counters_.BadPaths;
      return WBEM_E_INVALID_OBJECT_PATH;
    }
    if (!looked_.count(cls)) {
      ++counters_.ExecOnUnknownClass;
      return WBEM_E_FAILED;
    }
    counters_.Instances.push_back(instance);
    const Class* c = Find(cls);
    const Method* m = nullptr;
    for (const Method& candidate : c->Methods)
      if (candidate.Name == std::wstring(method, SysStringLen(method))) m = &candidate;
    if (!m) return WBEM_E_INVALID_METHOD;

    DriverValues in;
    for (const Property& p : m->In) {
      VARIANT v;
      VariantInit(&v);
      DriverValue d;
      if (inParams && SUCCEEDED(inParams->Get(p.Name.c_str(), 0, &v, nullptr, nullptr)) && ToDriverValue(p, v, d))
        in.push_back(std::move(d));
      VariantClear(&v);
    }
    DriverValues out;
    const uint32_t rc = target_.InvokeMethod(instance, Narrow(cls), Narrow(m->Name), in, out);
    if (rc == DRIVER_METHOD_MISSING) return WBEM_E_INVALID_METHOD;
    if (const DriverValue* refused = RefusedDriverInput(rc, in)) {
      auto* status = new Object({{L"ParameterInfo", CIM_STRING}}, nullptr, counters_);
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(Wide(refused->Name).c_str());
      status->Set(L"ParameterInfo", v);
      SetErrorInfo(0, static_cast<IErrorInfo*>(status));
      status->Release();
      return WBEM_E_INVALID_PARAMETER;
    }
    if (rc != 0) return (rc & 0x80000000u) ? HRESULT(rc) : HRESULT(WBEM_E_FAILED);
    if (outParams && !m->Out.empty()) {
      auto* object = new Object(m->Out, nullptr, counters_);
      Fill(*object, m->Out, out);
      *outParams = object;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext*, IWbemServices**,
                                          IWbemCallResult**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR, const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext*,
                                                  IEnumWbemClassObject**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*,
                                                       IWbemObjectSink*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                            IWbemObjectSink*) override {
    return E_NOTIMPL;
  }

 private:
  const Class* Find(const std::wstring& name) const {
    for (const Class& c : schema_)
      if (c.Name == name) return &c;
    return nullptr;
  }
  void Fill(Object& object, const std::vector<Property>& props, const DriverValues& values) {
    for (const DriverValue& d : values)
      for (const Property& p : props)
        if (Wide(d.Name) == p.Name) {
          VARIANT v;
          if (FromDriverValue(d, p.Type, v)) object.Set(p.Name, v);
        }
  }

  DriverManagement& target_;
  std::vector<Class> schema_;
  Counters& counters_;
  std::set<std::wstring> looked_;
  ULONG refs_ = 1;
};

}  // namespace

std::vector<Class> DriverSchema() {
  std::vector<Class> out;
  for (const char* line : kSchema) {
    const std::string text(line);
    const size_t colon = text.find(':');
    const std::string head = text.substr(0, colon), body = text.substr(colon + 1);
    const size_t dot = head.find('.');
    const std::wstring className = Wide(head.substr(0, dot));
    Class* cls = nullptr;
    for (Class& c : out)
      if (c.Name == className) cls = &c;
    if (!cls) {
      out.push_back({className, {}, {}});
      cls = &out.back();
    }
    if (dot == std::string::npos) {
      cls->Properties = ParseList(body);
      continue;
    }
    const size_t arrow = body.find("->");
    cls->Methods.push_back({Wide(head.substr(dot + 1)), ParseList(body.substr(0, arrow)), ParseList(body.substr(arrow + 2))});
  }
  return out;
}

IWbemServices* NewServices(DriverManagement& target, std::vector<Class> schema, Counters& counters) {
  return new Services(target, std::move(schema), counters);
}

}  // namespace fakewbem
