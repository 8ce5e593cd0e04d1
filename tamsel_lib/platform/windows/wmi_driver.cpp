// The NIC driver's management classes in root\wmi through COM. Each call looks its class and
// method up first (a class the driver does not provide is "method missing", and the namespace
// never sees an ExecMethod on a class it does not know), types every input from the method's
// in-signature, carries byte arrays as SAFEARRAY(VT_UI1) and reads the out-parameters back into
// named values. Failures come back as the HRESULT of the call, except the two the library acts
// on: a missing method and an input the driver refused (named by the error object's ParameterInfo).
#include "tamsel_lib/platform/windows/win_common.h"

#include <wbemidl.h>

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>

#include "tamsel_lib/platform/windows/windows_platform.h"

namespace {

using winplat::Bstr;
using winplat::ComRef;
using winplat::Narrow;
using winplat::Wide;

constexpr size_t kMaxObjectPath = 1024;  // bytes, with the terminating zero

// A VARIANT cleared on scope exit.
struct Variant {
  VARIANT V;
  Variant() { VariantInit(&V); }
  ~Variant() { VariantClear(&V); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

bool Is(HRESULT hr, WBEMSTATUS status) { return static_cast<uint32_t>(hr) == static_cast<uint32_t>(status); }
bool IsMissing(HRESULT hr) {
  return Is(hr, WBEM_E_NOT_FOUND) || Is(hr, WBEM_E_INVALID_CLASS) || Is(hr, WBEM_E_INVALID_METHOD) ||
         Is(hr, WBEM_E_METHOD_NOT_IMPLEMENTED) || Is(hr, WBEM_E_NOT_SUPPORTED);
}
bool IsRefusal(HRESULT hr) {
  return Is(hr, WBEM_E_INVALID_PARAMETER) || Is(hr, WBEM_E_INVALID_METHOD_PARAMETERS) ||
         Is(hr, WBEM_E_TYPE_MISMATCH) || Is(hr, WBEM_E_VALUE_OUT_OF_RANGE) || Is(hr, WBEM_E_ILLEGAL_NULL);
}

uint32_t Status(HRESULT hr) { return static_cast<uint32_t>(hr); }
uint32_t Refused(size_t position) {
  return DRIVER_INPUT_REFUSED + static_cast<uint32_t>(std::min<size_t>(position, DRIVER_INPUT_POSITION_MASK));
}

// The input as the method's parameter type wants it; false when the value cannot be that type.
bool InputVariant(const DriverValue& value, CIMTYPE type, VARIANT& out) {
  VariantInit(&out);
  const uint64_t n = value.Number;
  const int64_t s = static_cast<int64_t>(n);
  if (type == (CIM_UINT8 | CIM_FLAG_ARRAY) || type == (CIM_SINT8 | CIM_FLAG_ARRAY)) {
    if (!value.IsArray || value.Bytes.size() > ULONG_MAX) return false;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(value.Bytes.size()));
    if (!array) return false;
    if (!value.Bytes.empty()) {
      void* data = nullptr;
      if (FAILED(SafeArrayAccessData(array, &data))) {
        SafeArrayDestroy(array);
        return false;
      }
      std::memcpy(data, value.Bytes.data(), value.Bytes.size());
      SafeArrayUnaccessData(array);
    }
    out.vt = VT_ARRAY | VT_UI1;
    out.parray = array;
    return true;
  }
  if (type == CIM_STRING) {
    if (!value.IsArray) return false;
    const std::string text(value.Bytes.begin(), value.Bytes.end());
    const std::wstring wide = Wide(text);
    out.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!out.bstrVal) return false;
    out.vt = VT_BSTR;
    return true;
  }
  if (value.IsArray) return false;
  switch (type) {
    case CIM_UINT8:
      if (n > 0xFF) return false;
      out.vt = VT_UI1;
      out.bVal = static_cast<BYTE>(n);
      return true;
    case CIM_SINT8:
    case CIM_SINT16:
      if (type == CIM_SINT8 ? (s < -128 || s > 127) : (s < -32768 || s > 32767)) return false;
      out.vt = VT_I2;
      out.iVal = static_cast<SHORT>(s);
      return true;
    case CIM_UINT16:
      if (n > 0xFFFF) return false;
      out.vt = VT_I4;
      out.lVal = static_cast<LONG>(n);
      return true;
    case CIM_UINT32:
      if (n > 0xFFFFFFFFu) return false;
      out.vt = VT_I4;
      out.lVal = static_cast<LONG>(static_cast<uint32_t>(n));  // WMI carries uint32 in a VT_I4
      return true;
    case CIM_SINT32:
      if (s < INT32_MIN || s > INT32_MAX) return false;
      out.vt = VT_I4;
      out.lVal = static_cast<LONG>(s);
      return true;
    case CIM_UINT64:
    case CIM_SINT64: {
      // 64-bit values travel as decimal text.
      const std::string text = type == CIM_UINT64 ? std::to_string(n) : std::to_string(s);
      const std::wstring wide = Wide(text);
      out.bstrVal = SysAllocString(wide.c_str());
      if (!out.bstrVal) return false;
      out.vt = VT_BSTR;
      return true;
    }
    case CIM_BOOLEAN:
      if (n > 1) return false;
      out.vt = VT_BOOL;
      out.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    default:
      return false;
  }
}

bool ParseDecimal(const std::string& text, bool isSigned, uint64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  if (isSigned) {
    int64_t v = 0;
    auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end) return false;
    out = static_cast<uint64_t>(v);
    return true;
  }
  auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// One out-parameter or property as a named value; false when it carries nothing usable (null,
// or a type the driver's classes do not use).
bool OutputValue(const std::wstring& name, const VARIANT& v, CIMTYPE type, DriverValue& out) {
  out = DriverValue();
  out.Name = Narrow(name);
  if (v.vt == VT_NULL || v.vt == VT_EMPTY) return false;
  if (v.vt == (VT_ARRAY | VT_UI1) || v.vt == (VT_ARRAY | VT_I1)) {
    SAFEARRAY* array = v.parray;
    if (!array || SafeArrayGetDim(array) != 1) return false;
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return false;
    out.IsArray = true;
    if (upper < lower) return true;
    const size_t count = static_cast<size_t>(static_cast<int64_t>(upper) - lower + 1);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.Bytes.assign(bytes, bytes + count);
    SafeArrayUnaccessData(array);
    return true;
  }
  if (v.vt & VT_ARRAY) return false;
  const CIMTYPE base = type & ~CIM_FLAG_ARRAY;
  switch (v.vt) {
    case VT_BSTR: {
      const std::string text = Narrow(std::wstring_view(v.bstrVal, SysStringLen(v.bstrVal)));
      if (base == CIM_UINT64 || base == CIM_SINT64) return ParseDecimal(text, base == CIM_SINT64, out.Number);
      out.IsArray = true;  // text as its UTF-8 bytes
      out.Bytes.assign(text.begin(), text.end());
      return true;
    }
    case VT_UI1: out.Number = v.bVal; return true;
    case VT_I1: out.Number = static_cast<uint64_t>(static_cast<int64_t>(v.cVal)); return true;
    case VT_I2:
      out.Number = base == CIM_UINT16 || base == CIM_UINT8 ? static_cast<uint16_t>(v.iVal)
                                                           : static_cast<uint64_t>(static_cast<int64_t>(v.iVal));
      return true;
    case VT_UI2: out.Number = v.uiVal; return true;
    case VT_I4:
      // Unsigned properties arrive in a VT_I4: keep their bits.
      out.Number = base == CIM_SINT32 || base == CIM_SINT16 || base == CIM_SINT8
                       ? static_cast<uint64_t>(static_cast<int64_t>(v.lVal))
                       : static_cast<uint32_t>(v.lVal);
      return true;
    case VT_UI4: out.Number = v.ulVal; return true;
    case VT_I8: out.Number = static_cast<uint64_t>(v.llVal); return true;
    case VT_UI8: out.Number = v.ullVal; return true;
    case VT_BOOL: out.Number = v.boolVal ? 1 : 0; return true;
    default: return false;
  }
}

// Every non-system property of an object (out-parameters or an instance) as named values.
void ReadAll(IWbemClassObject* object, DriverValues& out) {
  if (!object || FAILED(object->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY))) return;
  for (;;) {
    BSTR name = nullptr;
    Variant v;
    CIMTYPE type = 0;
    if (object->Next(0, &name, &v.V, &type, nullptr) != WBEM_S_NO_ERROR) break;
    DriverValue value;
    if (name && OutputValue(std::wstring(name, SysStringLen(name)), v.V, type, value)) out.push_back(std::move(value));
    SysFreeString(name);
  }
  object->EndEnumeration();
}

// The parameter a failed call names in its extended status, if it names one.
std::string RefusedParameterName() {
  IErrorInfo* raw = nullptr;
  if (GetErrorInfo(0, &raw) != S_OK || !raw) return {};
  ComRef<IErrorInfo> info(raw);
  ComRef<IWbemClassObject> status;
  if (FAILED(info->QueryInterface(IID_IWbemClassObject, reinterpret_cast<void**>(status.Put()))) || !status) return {};
  Variant v;
  if (FAILED(status->Get(L"ParameterInfo", 0, &v.V, nullptr, nullptr)) || v.V.vt != VT_BSTR || !v.V.bstrVal) return {};
  return Narrow(std::wstring_view(v.V.bstrVal, SysStringLen(v.V.bstrVal)));
}

void AppendEscaped(std::string& path, const std::string& text) {
  for (char c : text) {
    if (c == '"' || c == '\\') path += '\\';
    path += c;
  }
}

class WmiDriver : public DriverManagement {
 public:
  explicit WmiDriver(IWbemServices* services) {
    if (services) {
      services->AddRef();
      services_ = ComRef<IWbemServices>(services);
      connected_ = true;
    }
  }

  uint32_t InvokeMethod(const std::string& instanceName, const std::string& className, const std::string& methodName,
                        const DriverValues& in, DriverValues& out) override {
    out.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    ComRef<IWbemClassObject> cls;
    if (uint32_t st = ClassObject(className, cls)) return st;

    ComRef<IWbemClassObject> inSignature, outSignature;
    const std::wstring method = Wide(methodName);
    HRESULT hr = cls->GetMethod(method.c_str(), 0, inSignature.Put(), outSignature.Put());
    if (FAILED(hr)) return IsMissing(hr) ? DRIVER_METHOD_MISSING : Status(hr);

    ComRef<IWbemClassObject> inParams;
    if (!in.empty()) {
      if (!inSignature) return Refused(0);
      hr = inSignature->SpawnInstance(0, inParams.Put());
      if (FAILED(hr)) return Status(hr);
      for (size_t i = 0; i < in.size(); ++i) {
        const std::wstring name = Wide(in[i].Name);
        CIMTYPE type = 0;
        if (name.empty() || FAILED(inSignature->Get(name.c_str(), 0, nullptr, &type, nullptr))) return Refused(i);
        Variant v;
        if (!InputVariant(in[i], type, v.V)) return Refused(i);
        if (FAILED(inParams->Put(name.c_str(), 0, &v.V, 0))) return Refused(i);
      }
    }

    std::string path;
    if (!WmiMethodPath(className, instanceName, path)) return static_cast<uint32_t>(WBEM_E_INVALID_OBJECT_PATH);
    Bstr pathText(path), methodText(method);
    if (!pathText || !methodText) return static_cast<uint32_t>(WBEM_E_OUT_OF_MEMORY);
    ComRef<IWbemClassObject> outParams;
    SetErrorInfo(0, nullptr);
    hr = services_->ExecMethod(pathText.Get(), methodText.Get(), 0, nullptr, inParams.Get(), outParams.Put(), nullptr);
    if (FAILED(hr)) {
      if (Is(hr, WBEM_E_INVALID_METHOD) || Is(hr, WBEM_E_METHOD_NOT_IMPLEMENTED)) return DRIVER_METHOD_MISSING;
      if (IsRefusal(hr)) {
        const std::string refused = RefusedParameterName();
        for (size_t i = 0; i < in.size() && !refused.empty(); ++i)
          if (in[i].Name == refused) return Refused(i);
      }
      return Status(hr);
    }
    ReadAll(outParams.Get(), out);
    return 0;
  }

  uint32_t ReadProperties(const std::string& instanceName, const std::string& className, DriverValues& out) override {
    out.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    ComRef<IWbemClassObject> cls;
    if (uint32_t st = ClassObject(className, cls)) return st;
    std::string path = "\\\\" + Computer() + "\\root\\wmi:" + className + ".InstanceName=\"";
    AppendEscaped(path, instanceName);
    path += '"';
    if (path.size() >= kMaxObjectPath) return static_cast<uint32_t>(WBEM_E_INVALID_OBJECT_PATH);
    Bstr pathText(path);
    if (!pathText) return static_cast<uint32_t>(WBEM_E_OUT_OF_MEMORY);
    ComRef<IWbemClassObject> object;
    HRESULT hr = services_->GetObject(pathText.Get(), 0, nullptr, object.Put(), nullptr);
    if (FAILED(hr)) return Status(hr);
    ReadAll(object.Get(), out);
    return 0;
  }

 private:
  // The class definition, connecting first when needed. A class the namespace does not know is
  // a missing method: the driver that provides it is not installed.
  uint32_t ClassObject(const std::string& className, ComRef<IWbemClassObject>& out) {
    if (uint32_t st = Connect()) return st;
    auto it = classes_.find(className);
    if (it != classes_.end()) {
      out = it->second;
      return 0;
    }
    Bstr name(className);
    if (!name) return DRIVER_METHOD_MISSING;
    HRESULT hr = services_->GetObject(name.Get(), 0, nullptr, out.Put(), nullptr);
    if (FAILED(hr) || !out) return IsMissing(hr) || SUCCEEDED(hr) ? DRIVER_METHOD_MISSING : Status(hr);
    classes_[className] = out;
    return 0;
  }

  uint32_t Connect() {
    if (connected_) return services_ ? 0 : connectStatus_;
    connected_ = true;
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) return connectStatus_ = Status(hr);
    // Fails harmlessly when the process has set its security already.
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                         nullptr, EOAC_NONE, nullptr);
    ComRef<IWbemLocator> locator;
    hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                          reinterpret_cast<void**>(locator.Put()));
    if (FAILED(hr)) return connectStatus_ = Status(hr);
    Bstr ns(std::string_view("root\\wmi"));
    ComRef<IWbemServices> services;
    hr = locator->ConnectServer(ns.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.Put());
    if (FAILED(hr)) return connectStatus_ = Status(hr);
    CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    services_ = services;
    return 0;
  }

  static std::string Computer() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size) || size == 0) return ".";
    return Narrow(std::wstring_view(name, size));
  }

  std::mutex mutex_;
  ComRef<IWbemServices> services_;
  bool connected_ = false;
  uint32_t connectStatus_ = 0;
  std::map<std::string, ComRef<IWbemClassObject>> classes_;
};

}  // namespace

bool WmiMethodPath(const std::string& className, const std::string& instanceName, std::string& path) {
  path = className + ".InstanceName=\"";
  AppendEscaped(path, instanceName);
  path += '"';
  return path.size() < kMaxObjectPath;
}

std::unique_ptr<DriverManagement> MakeWmiDriverManagement(IWbemServices* services) {
  return std::make_unique<WmiDriver>(services);
}
