// A stand-in for Microsoft Word's automation server, for the tests of wordAutomationWin.cpp: a local COM server
// program that answers IDispatch by name for the few members the converter calls, treats a document as its bytes,
// logs every call with its argument types and values, and fails, forgets a name or hangs on request. See
// wordStandIn.h for its switches and its log. It has no type library and no window; COM marshals its IDispatch with
// the system's standard proxy.
#include "wordStandIn.h"
#include "scopedWin.h"

#include <shellapi.h>

#include <cstdio>
#include <iterator>
#include <new>
#include <string>

namespace {
enum class ObjectKind { Application, Documents, Document };

enum class Member { Visible, DisplayAlerts, AutomationSecurity, Documents, Quit, Open, SaveAs, Close };

// A method's parameters in Word's order; a named argument's DISPID is its position, as in Word's type library. Open's
// are the order with OpenConflictDocument, so that NoEncodingDialog is not where the order without it has it.
constexpr const wchar_t* kOpenParameters[] = {
    L"FileName",
    L"ConfirmConversions",
    L"ReadOnly",
    L"AddToRecentFiles",
    L"PasswordDocument",
    L"PasswordTemplate",
    L"Revert",
    L"WritePasswordDocument",
    L"WritePasswordTemplate",
    L"Format",
    L"Encoding",
    L"Visible",
    L"OpenConflictDocument",
    L"OpenAndRepair",
    L"DocumentDirection",
    L"NoEncodingDialog",
};
constexpr const wchar_t* kSaveAsParameters[] = {
    L"FileName",
    L"FileFormat",
    L"LockComments",
    L"Password",
    L"AddToRecentFiles",
    L"WritePassword",
    L"ReadOnlyRecommended",
    L"EmbedTrueTypeFonts",
    L"SaveNativePictureFormat",
    L"SaveFormsData",
    L"SaveAsAOCELetter",
    L"Encoding",
    L"InsertLineBreaks",
    L"AllowSubstitutions",
    L"LineEnding",
    L"AddBiDiMarks",
};
constexpr const wchar_t* kCloseParameters[] = {L"SaveChanges", L"OriginalFormat", L"RouteDocument"};
constexpr size_t kMaxParameters = 16;
static_assert(std::size(kOpenParameters) <= kMaxParameters && std::size(kSaveAsParameters) <= kMaxParameters &&
                  std::size(kCloseParameters) <= kMaxParameters,
              "kMaxParameters is the longest list's length");

struct MemberRow {
    ObjectKind object; // whose member it is
    const wchar_t* name;
    Member member;                    // also its DISPID, plus kFirstDispId
    bool property;                    // a property (get, or put with its value named DISPID_PROPERTYPUT)
    const wchar_t* const* parameters; // a method's, in Word's order (none for Quit: the converter passes none)
    size_t parameterCount;
};
constexpr MemberRow kMembers[] = {
    // object                 name                    member                      property parameters
    {ObjectKind::Application, L"Visible", Member::Visible, true, nullptr, 0},
    {ObjectKind::Application, L"DisplayAlerts", Member::DisplayAlerts, true, nullptr, 0},
    {ObjectKind::Application, L"AutomationSecurity", Member::AutomationSecurity, true, nullptr, 0},
    {ObjectKind::Application, L"Documents", Member::Documents, true, nullptr, 0},
    {ObjectKind::Application, L"Quit", Member::Quit, false, nullptr, 0},
    {ObjectKind::Documents, L"Open", Member::Open, false, kOpenParameters, std::size(kOpenParameters)},
    {ObjectKind::Document, L"SaveAs", Member::SaveAs, false, kSaveAsParameters, std::size(kSaveAsParameters)},
    {ObjectKind::Document, L"Close", Member::Close, false, kCloseParameters, std::size(kCloseParameters)},
};
constexpr DISPID kFirstDispId = 100;
// MsoAutomationSecurity: Word started by automation runs every macro; ForceDisable runs none.
constexpr long kMacrosEnabled = 1;
constexpr long kMacrosForceDisabled = 3;

// Set once from the command line before the class is registered; read on the server's only apartment thread.
struct Options {
    std::wstring logPath;
    std::wstring failName;
    std::wstring unknownName;
    std::wstring hangName;
    std::wstring emptyName;
};
Options gOptions;
// Objects alive, whether Quit was called, and why the server ends; the apartment thread only.
long gLiveObjects = 0;
bool gQuitCalled = false;
const wchar_t* gExitReason = nullptr;
// The application's AutomationSecurity; the apartment thread only.
long gAutomationSecurity = kMacrosEnabled;
// After Quit the stand-in waits this long for the client's release of the application (logged, so that the test
// sees it) before it ends all the same.
constexpr UINT kQuitGraceMs = 3000;

std::string utf8Of(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::wstring wideOf(const std::string& utf8) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(units > 0 ? units : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), units);
    return text;
}

// One line appended whole to `path`, opened and closed again (the log, a macro's file). COM calls this, so nothing
// may throw out of it: a line that cannot be written is dropped.
void appendLine(const std::wstring& path, const std::wstring& line) noexcept try {
    if (path.empty())
        return;
    const std::string utf8 = utf8Of(line + L"\n");
    ScopedHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file.isValid())
        WriteFile(file.get(), utf8.data(), DWORD(utf8.size()), &written, nullptr);
} catch (...) {
}

void logLine(const std::wstring& line) noexcept {
    appendLine(gOptions.logPath, line);
}

void endServer(const wchar_t* reason) {
    if (gExitReason == nullptr) {
        gExitReason = reason;
        PostQuitMessage(0);
    }
}

VOID CALLBACK quitGraceEnded(HWND /*window*/, UINT /*message*/, UINT_PTR /*timer*/, DWORD /*time*/) {
    endServer(L"quit");
}

bool sameName(const std::wstring& a, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

const wchar_t* objectName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Application:
        return L"app";
    case ObjectKind::Documents:
        return L"documents";
    case ObjectKind::Document:
        return L"document";
    }
    return L"?";
}

std::wstring lcidText(LCID lcid) {
    wchar_t text[16] = {};
    swprintf(text, std::size(text), L"%04x", unsigned(lcid));
    return text;
}

std::wstring iidText(REFIID iid) {
    return iid == IID_NULL ? L"null" : L"other";
}

std::wstring argumentText(const VARIANT& value) {
    switch (value.vt) {
    case VT_I2:
        return L"I2:" + std::to_wstring(value.iVal);
    case VT_I4:
        return L"I4:" + std::to_wstring(value.lVal);
    case VT_BOOL:
        return L"BOOL:" + std::to_wstring(value.boolVal);
    case VT_BSTR:
        return L"BSTR:" + std::wstring(value.bstrVal != nullptr ? value.bstrVal : L"", SysStringLen(value.bstrVal));
    default:
        return L"VT" + std::to_wstring(value.vt);
    }
}

// The parameter a named argument's DISPID stands for, or null (DISPID_PROPERTYPUT, or no such parameter).
const wchar_t* parameterName(const MemberRow& row, DISPID id) {
    return id >= 0 && size_t(id) < row.parameterCount ? row.parameters[id] : nullptr;
}

std::wstring paramsText(const MemberRow& row, const DISPPARAMS* params) {
    std::wstring named;
    std::wstring args;
    if (params != nullptr) {
        for (UINT i = 0; i < params->cNamedArgs && params->rgdispidNamedArgs != nullptr; ++i)
            named += (i > 0 ? L"," : L"") + std::to_wstring(params->rgdispidNamedArgs[i]);
        for (UINT i = 0; i < params->cArgs && params->rgvarg != nullptr; ++i) {
            const wchar_t* name = i < params->cNamedArgs && params->rgdispidNamedArgs != nullptr
                                      ? parameterName(row, params->rgdispidNamedArgs[i])
                                      : nullptr;
            args += (i > 0 ? L"|" : L"") + (name != nullptr ? std::wstring(name) + L"=" : L"") +
                    argumentText(params->rgvarg[i]);
        }
    }
    return L"named=" + named + L" args=" + args;
}

// A call's arguments by parameter position, as a server that takes named arguments sorts them: the positional ones
// (rgvarg's last cArgs - cNamedArgs, last-first) fill the first places, each named one its DISPID's. A property's value
// is at place 0. Null where the caller gave nothing.
struct SortedArguments {
    VARIANT* at[kMaxParameters] = {};
};

HRESULT sortArguments(const MemberRow& row, const DISPPARAMS* params, SortedArguments& sorted) {
    const UINT count = params != nullptr ? params->cArgs : 0;
    const UINT namedCount = params != nullptr ? params->cNamedArgs : 0;
    if (namedCount > count || (count > 0 && params->rgvarg == nullptr) ||
        (namedCount > 0 && params->rgdispidNamedArgs == nullptr))
        return E_INVALIDARG;
    if (row.property) {
        if (count == 0)
            return S_OK;
        if (count != 1 || namedCount != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_BADPARAMCOUNT;
        sorted.at[0] = &params->rgvarg[0];
        return S_OK;
    }
    const UINT positional = count - namedCount;
    if (positional > row.parameterCount)
        return DISP_E_BADPARAMCOUNT;
    for (UINT i = 0; i < positional; ++i)
        sorted.at[i] = &params->rgvarg[count - 1 - i];
    for (UINT i = 0; i < namedCount; ++i) {
        const DISPID id = params->rgdispidNamedArgs[i];
        if (parameterName(row, id) == nullptr || sorted.at[id] != nullptr)
            return DISP_E_PARAMNOTFOUND;
        sorted.at[id] = &params->rgvarg[i];
    }
    return S_OK;
}

// The argument given for `parameter` of the row's method, or null.
VARIANT* argumentFor(const MemberRow& row, const SortedArguments& sorted, const wchar_t* parameter) {
    for (size_t i = 0; i < row.parameterCount; ++i) {
        if (sameName(parameter, row.parameters[i]))
            return sorted.at[i];
    }
    return nullptr;
}

// A Boolean argument as Word reads it (any value that converts to True), or `absent` when none was given.
bool flagArgument(VARIANT* value, bool absent) {
    if (value == nullptr)
        return absent;
    VARIANT converted;
    VariantInit(&converted);
    const bool flag = SUCCEEDED(VariantChangeType(&converted, value, 0, VT_BOOL)) && converted.boolVal != VARIANT_FALSE;
    VariantClear(&converted);
    return flag;
}

// A text argument, or null when none was given or it is no BSTR.
BSTR textArgument(const VARIANT* value) {
    return value != nullptr && value->vt == VT_BSTR ? value->bstrVal : nullptr;
}

bool holds(const std::string& bytes, const char* mark) {
    return bytes.find(mark) != std::string::npos;
}

// The file a document's AutoOpen macro appends to: the text after kMacroMark up to '}', or empty.
std::wstring macroTarget(const std::string& bytes) {
    const size_t at = bytes.find(word_stand_in::kMacroMark);
    if (at == std::string::npos)
        return {};
    const size_t from = at + std::size(word_stand_in::kMacroMark) - 1;
    const size_t end = bytes.find('}', from);
    return wideOf(bytes.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

// A dialog nobody sees: the call never returns, until the converter ends this process or the lifetime limit does.
[[noreturn]] void waitOnDialog(const wchar_t* which) {
    logLine(std::wstring(L"dialog ") + which);
    for (;;)
        Sleep(INFINITE);
}

bool readWholeFile(const wchar_t* path, std::string& bytes) {
    ScopedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file.isValid() || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 64 * 1024 * 1024)
        return false;
    bytes.assign(size_t(size.QuadPart), '\0');
    DWORD read = 0;
    return bytes.empty() ||
           (ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) && read == DWORD(bytes.size()));
}

bool writeWholeFile(const wchar_t* path, const std::string& bytes) {
    ScopedHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file.isValid() && WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == DWORD(bytes.size());
}

// The owner file Word puts beside a document it holds for writing ("~$" and the name; Word shortens a long name, the
// stand-in does not).
std::wstring ownerFileOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    const size_t nameAt = slash == std::wstring::npos ? 0 : slash + 1;
    return path.substr(0, nameAt) + L"~$" + path.substr(nameAt);
}

class StandInObject final : public IDispatch {
public:
    StandInObject(ObjectKind kind, std::string bytes) : kind_(kind), bytes_(std::move(bytes)) { ++gLiveObjects; }
    ~StandInObject() {
        releaseForWriting();
        logLine(std::wstring(L"released ") + objectName(kind_));
        if (--gLiveObjects == 0)
            endServer(gQuitCalled ? L"quit" : L"released");
    }
    StandInObject(const StandInObject&) = delete;
    StandInObject& operator=(const StandInObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch)
            return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long left = --references_;
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // IDispatch, without type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** info) override {
        if (info != nullptr)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        try {
            return idsOfNames(iid, names, count, lcid, ids);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* /*exception*/, UINT* /*argumentError*/) override {
        try {
            return invoke(id, iid, lcid, flags, params, result);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

private:
    HRESULT idsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
        if (names == nullptr || ids == nullptr || count == 0)
            return E_INVALIDARG;
        std::wstring line = std::wstring(L"names ") + objectName(kind_) + L" ";
        for (UINT i = 0; i < count; ++i)
            line += (i > 0 ? L"," : L"") + std::wstring(names[i] != nullptr ? names[i] : L"");
        line += L" count=" + std::to_wstring(count) + L" lcid=" + lcidText(lcid) + L" iid=" + iidText(iid);
        // names[0] is the member, the others its parameters, each id the parameter's position.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        const MemberRow* member = nullptr;
        for (const MemberRow& row : kMembers) {
            if (row.object == kind_ && names[0] != nullptr && sameName(names[0], row.name) &&
                !sameName(gOptions.unknownName, row.name))
                member = &row;
        }
        bool known = member != nullptr;
        if (member != nullptr)
            ids[0] = kFirstDispId + DISPID(member->member);
        for (UINT i = 1; i < count && member != nullptr; ++i) {
            for (size_t at = 0; at < member->parameterCount; ++at) {
                if (names[i] != nullptr && sameName(names[i], member->parameters[at]) &&
                    !sameName(gOptions.unknownName, member->parameters[at]))
                    ids[i] = DISPID(at);
            }
            known = known && ids[i] != DISPID_UNKNOWN;
        }
        logLine(line + (known ? L"" : L" unknown"));
        return known ? S_OK : DISP_E_UNKNOWNNAME;
    }

    HRESULT invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result) {
        const MemberRow* row = nullptr;
        for (const MemberRow& candidate : kMembers) {
            if (candidate.object == kind_ && kFirstDispId + DISPID(candidate.member) == id)
                row = &candidate;
        }
        if (row == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        logLine(std::wstring(L"invoke ") + objectName(kind_) + L"." + row->name + L" flags=" + std::to_wstring(flags) +
                L" lcid=" + lcidText(lcid) + L" iid=" + iidText(iid) + L" " + paramsText(*row, params));
        if (sameName(gOptions.hangName, row->name)) {
            for (;;)
                Sleep(INFINITE); // until the converter ends this process, or the lifetime limit does
        }
        if (sameName(gOptions.failName, row->name))
            return E_FAIL;
        SortedArguments arguments;
        const HRESULT sorted = sortArguments(*row, params, arguments);
        if (FAILED(sorted))
            return sorted;
        if (sameName(gOptions.emptyName, row->name))
            return S_OK; // success without the object asked for

        switch (row->member) {
        case Member::Visible:
        case Member::DisplayAlerts:
            return S_OK;
        case Member::AutomationSecurity: {
            VARIANT level;
            VariantInit(&level);
            if (arguments.at[0] == nullptr || FAILED(VariantChangeType(&level, arguments.at[0], 0, VT_I4)))
                return DISP_E_TYPEMISMATCH;
            gAutomationSecurity = level.lVal;
            return S_OK;
        }
        case Member::Close:
            releaseForWriting();
            return S_OK;
        case Member::Quit:
            gQuitCalled = true; // ends at the application's release, or after the grace period
            if (SetTimer(nullptr, 0, kQuitGraceMs, quitGraceEnded) == 0)
                endServer(L"quit");
            return S_OK;
        case Member::Documents:
            return returnObject(result, ScopedComPtr<StandInObject>(new StandInObject(ObjectKind::Documents, {})));
        case Member::Open:
            return open(*row, arguments, result);
        case Member::SaveAs: {
            const BSTR path = textArgument(arguments.at[0]);
            if (path == nullptr || !writeWholeFile(path, bytes_))
                return E_FAIL;
            addToRecentFiles(*row, arguments, path);
            return S_OK;
        }
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // Open as Word opens a document, its marks acted out in the order wordStandIn.h gives.
    static HRESULT open(const MemberRow& row, const SortedArguments& arguments, VARIANT* result) {
        const BSTR path = textArgument(arguments.at[0]);
        std::string bytes;
        if (path == nullptr || !readWholeFile(path, bytes))
            return E_FAIL; // Word reports a file it cannot open the same way: a failed call
        if (holds(bytes, word_stand_in::kEncryptedMark)) {
            if (argumentFor(row, arguments, L"PasswordDocument") == nullptr)
                waitOnDialog(L"password");
            return E_FAIL; // a wrong password
        }
        if (holds(bytes, word_stand_in::kConversionMark) &&
            flagArgument(argumentFor(row, arguments, L"ConfirmConversions"), true))
            waitOnDialog(L"conversion");
        if (holds(bytes, word_stand_in::kEncodingMark) &&
            !flagArgument(argumentFor(row, arguments, L"NoEncodingDialog"), false))
            waitOnDialog(L"encoding");
        const std::wstring macroFile = macroTarget(bytes);
        ScopedComPtr<StandInObject> document(new StandInObject(ObjectKind::Document, std::move(bytes)));
        if (!flagArgument(argumentFor(row, arguments, L"ReadOnly"), false) && !document->holdForWriting(path))
            return E_FAIL; // another program holds it: Word cannot open it for writing either
        addToRecentFiles(row, arguments, path);
        if (!macroFile.empty() && gAutomationSecurity != kMacrosForceDisabled)
            appendLine(macroFile, std::wstring(path, SysStringLen(path))); // the macro's run
        return returnObject(result, document);
    }

    static void addToRecentFiles(const MemberRow& row, const SortedArguments& arguments, BSTR path) {
        if (flagArgument(argumentFor(row, arguments, L"AddToRecentFiles"), true))
            logLine(L"recent " + std::wstring(path, SysStringLen(path)));
    }

    // The document taken for writing: shared for reading only, and its owner file beside it.
    bool holdForWriting(const std::wstring& path) {
        writeLock_ = ScopedHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!writeLock_.isValid())
            return false;
        ownerFile_ = ownerFileOf(path);
        ScopedHandle owner(
            CreateFileW(ownerFile_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
        return true;
    }

    void releaseForWriting() {
        if (!ownerFile_.empty())
            DeleteFileW(ownerFile_.c_str());
        ownerFile_.clear();
        writeLock_.close();
    }

    // Hands a new reference to `object` to the result; the caller's goes with its record.
    static HRESULT returnObject(VARIANT* result, const ScopedComPtr<StandInObject>& object) {
        if (result == nullptr)
            return S_OK;
        VariantInit(result);
        result->vt = VT_DISPATCH;
        result->pdispVal = object.get();
        object->AddRef();
        return S_OK;
    }

    ObjectKind kind_;
    std::string bytes_;      // a document's contents
    ScopedHandle writeLock_; // a document opened for writing
    std::wstring ownerFile_; // its owner file, while there is one
    long references_ = 1;
};

class ApplicationFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory lives as long as the program; COM's references to it are not counted.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        StandInObject* application = new (std::nothrow) StandInObject(ObjectKind::Application, {});
        if (application == nullptr)
            return E_OUTOFMEMORY;
        ScopedComPtr<IDispatch> held(application);
        return application->QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL /*lock*/) override { return S_OK; }
};

// Ends the process when no test ended it in time. A thread function: nothing may throw out of it.
DWORD WINAPI lifetimeLimit(void* /*unused*/) {
    Sleep(word_stand_in::kLifetimeMs);
    logLine(L"exit lifetime");
    TerminateProcess(GetCurrentProcess(), 3);
    return 3;
}

void readOptions() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr)
        return;
    const struct {
        const wchar_t* prefix;
        std::wstring* value;
    } switches[] = {{L"--log=", &gOptions.logPath},
                    {L"--fail=", &gOptions.failName},
                    {L"--unknown=", &gOptions.unknownName},
                    {L"--hang=", &gOptions.hangName},
                    {L"--empty=", &gOptions.emptyName}};
    for (int i = 1; i < count; ++i) {
        const std::wstring argument = arguments[i];
        for (const auto& entry : switches) {
            const std::wstring prefix = entry.prefix;
            if (argument.compare(0, prefix.size(), prefix) == 0)
                *entry.value = argument.substr(prefix.size());
        }
    }
    LocalFree(arguments);
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        readOptions();
    } catch (...) {
        return 1;
    }
    ScopedHandle limit(CreateThread(nullptr, 0, lifetimeLimit, nullptr, 0, nullptr));
    ScopedComApartment apartment;
    CLSID classId = {};
    static ApplicationFactory factory;
    DWORD cookie = 0;
    // Single use, as Word registers itself: every CoCreateInstance of the class starts a process of its own.
    if (!limit.isValid() || !apartment.entered() ||
        FAILED(CLSIDFromString(const_cast<LPOLESTR>(word_stand_in::kClassText), &classId)) ||
        FAILED(CoRegisterClassObject(classId, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie))) {
        logLine(L"exit failed");
        return 1;
    }
    logLine(L"started");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    logLine(std::wstring(L"exit ") + (gExitReason != nullptr ? gExitReason : L"message"));
    CoRevokeClassObject(cookie);
    // Ended at once rather than through ExitProcess: under Wine a normal exit can stall for half a minute when the
    // client releases its last proxies at the same moment, and the stand-in has nothing left to write.
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}
