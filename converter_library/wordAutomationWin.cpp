// Word automation by late binding: every name is resolved with GetIDsOfNames and called with Invoke, no type library;
// see wordAutomation.h. Runs on the conversion worker thread, in its single-threaded apartment.
//
// Word opens documents the user got from anyone, in an instance nobody sees, so it is told beforehand what it may do
// with them:
// - No macro runs. Word started by automation enables every macro (its AutomationSecurity is
//   msoAutomationSecurityLow), so a document's AutoOpen or Document_Open would run at once. The Open step first sets
//   AutomationSecurity to msoAutomationSecurityForceDisable, which lasts for this instance only and changes none of
//   the user's settings. A Word that refuses it is not asked to open anything: the step fails, never a fallback to an
//   Open with macros.
// - Nothing is written beside or into the document: Open takes it read-only, as Word only reads it and saves a copy
//   elsewhere (no write lock, no owner file "~$...", no save into it).
// - Word's recent-files list stays the user's: neither Open nor SaveAs adds a name to it (the temporary RTFs are gone a
//   moment later).
// - Nothing waits on a dialog nobody sees: no "Convert File" choice (.htm, .xml, .pdf), no text-encoding dialog, and
//   a password for every document, so that an encrypted one fails at once instead of holding the call until its
//   limit (see kNoDocumentPassword).
// These arguments go by name, their ids resolved in the same GetIDsOfNames call as the method's name: Word's
// documentation gives Open two parameter orders (with and without OpenConflictDocument between Visible and
// OpenAndRepair), so a position past the fifth names another parameter in another Word. The file name (and SaveAs's
// format) stay positional, first in every order. Every Word since 2007, the first with Office Math, knows each of
// these names and AutomationSecurity; a Word that does not know one fails the step instead of opening the document
// with that parameter's default, which is each time the behaviour avoided here.
//
// Two more choices of our own:
// - A BSTR argument that cannot be built (out of memory) fails the step it belongs to, like a failed call: no
//   exception, no end of the process, and the usual clean-up follows.
// - Word may never answer (a dialog nobody sees, a hung add-in). Each call to it is watched: one that has not returned
//   within the call limit (ten minutes by default, long enough for Word to open or save a very large document) ends
//   the Word instance, which makes the call return with a failure, so the step fails and the conversion ends instead of
//   hanging the module window's conversion forever. Once the instance is ended the clean-up calls are not sent.
//   Releasing an interface is a call to Word too, and is watched the same way. When the instance's process cannot be
//   told apart from another Word (see wordInstance.h), its calls go unwatched rather than risk ending the user's own
//   Word with their unsaved work.
#include "wordAutomation.h"

#include "wordInstance.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {
constexpr wchar_t kWordProgId[] = L"Word.Application";
// Word's file formats for SaveAs: wdFormatRTF and wdFormatDocumentDefault.
constexpr int32_t kWordFormatRtf = 6;
constexpr int32_t kWordFormatDocumentDefault = 16;
// MsoAutomationSecurity's msoAutomationSecurityForceDisable: no macro of a document opened by automation runs, and
// Word asks nothing about them.
constexpr int32_t kMacrosForceDisabled = 3;
constexpr uint32_t kDefaultCallLimitMs = 10 * 60 * 1000;

// The password Word is handed for every document it opens. Word ignores a password given for a document that has
// none; for an encrypted document it tries this one instead of asking, and as it is wrong the Open fails at once. A
// fixed text of our own that no real document is likely to use (should one use it, Word opens a document the user
// chose anyway), within the 15 characters that Word's older binary documents allow, so that such a document takes it
// as any wrong password.
constexpr wchar_t kNoDocumentPassword[] = L"#Veltrim-NoPw#";

// A named argument: the parameter's name as Word's object model spells it, and its value, a Boolean or, when `text`
// is not null, a text.
struct NamedArgument {
    const wchar_t* name;
    bool flag;
    const wchar_t* text;
};

// Open's named arguments (see the file comment).
constexpr NamedArgument kOpenArguments[] = {
    // parameter            flag   text                 what Word is spared
    {L"ConfirmConversions", false, nullptr},           // the "Convert File" choice
    {L"ReadOnly", true, nullptr},                      // the write lock, the owner file, a save into the document
    {L"AddToRecentFiles", false, nullptr},             // the document in the recent-files list
    {L"PasswordDocument", false, kNoDocumentPassword}, // the password dialog
    {L"NoEncodingDialog", true, nullptr},              // the text-encoding dialog
};
// SaveAs's named arguments.
constexpr NamedArgument kSaveAsArguments[] = {
    // parameter          flag   text
    {L"AddToRecentFiles", false, nullptr}, // the saved file in the recent-files list
};
constexpr size_t kMaxNamedArguments = std::size(kOpenArguments);

// The named arguments of one call: none, or the rows of one of the tables above.
struct NamedArguments {
    const NamedArgument* rows = nullptr;
    UINT count = 0;
};

template <size_t Count> constexpr NamedArguments namedArguments(const NamedArgument (&rows)[Count]) {
    static_assert(Count <= kMaxNamedArguments, "kMaxNamedArguments is the widest call's");
    return {rows, UINT(Count)};
}

// Written by tests on their main thread while no conversion runs; read by the conversion worker thread.
std::atomic<uint32_t> gCallLimitMs{kDefaultCallLimitMs};

// What one call holds, released in the order the clean-up gives.
struct WordSession {
    WordInstance instance;
    ScopedComPtr<IDispatch> application;
    ScopedComPtr<IDispatch> documents;
    ScopedComPtr<IDispatch> document;
};

// One remote call, watched (see above). Once the instance was ended, nothing more is sent to it.
template <typename Call> HRESULT watchedCall(WordInstance& instance, Call&& call) {
    if (instance.ended)
        return RPC_E_DISCONNECTED;
    ScopedTimerQueueTimer watch;
    (void)armCallWatch(watch, instance, gCallLimitMs.load()); // an unknown instance is called unwatched
    const HRESULT result = call();
    watch.reset(); // waits for a watch that is firing right now, so `ended` is settled below
    return instance.ended ? RPC_E_DISCONNECTED : result;
}

// Releases one of Word's interfaces, watched like a call: the release goes to Word's process.
void releaseWatched(WordInstance& instance, ScopedComPtr<IDispatch>& object) {
    (void)watchedCall(instance, [&] {
        object.reset();
        return S_OK;
    });
    object.reset(); // already done, unless the instance was ended before
}

// Resolves `name` on `object`, together with the names of `named` (Word gives a method's parameter ids only in the
// call that names the method first), and invokes it with `params`. When there are named arguments, `params` holds
// their values first, in the order of `named`, so that value i goes with id i of rgdispidNamedArgs as IDispatch
// requires, and then the positional ones, last-first. `result` may be null. Fails without invoking when any one name
// is unknown.
bool callByName(WordInstance& instance, IDispatch* object, const wchar_t* name, WORD flags, DISPPARAMS& params,
                VARIANT* result, NamedArguments named = {}) {
    if (named.count > kMaxNamedArguments || named.count > params.cArgs)
        return false; // can't happen: the tables above are the only named arguments
    LPOLESTR names[1 + kMaxNamedArguments] = {const_cast<LPOLESTR>(name)}; // GetIDsOfNames only reads them
    for (UINT i = 0; i < named.count; ++i)
        names[1 + i] = const_cast<LPOLESTR>(named.rows[i].name);
    DISPID ids[1 + kMaxNamedArguments] = {};
    const UINT nameCount = 1 + named.count;
    if (FAILED(watchedCall(
            instance, [&] { return object->GetIDsOfNames(IID_NULL, names, nameCount, LOCALE_USER_DEFAULT, ids); })) ||
        std::find(ids, ids + nameCount, DISPID_UNKNOWN) != ids + nameCount)
        return false;
    if (named.count > 0) {
        params.rgdispidNamedArgs = ids + 1;
        params.cNamedArgs = named.count;
    }
    return SUCCEEDED(watchedCall(instance, [&] {
        return object->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
    }));
}

// A property put: the value is the one argument, named DISPID_PROPERTYPUT as IDispatch requires.
bool putProperty(WordInstance& instance, IDispatch* object, const wchar_t* name, VARIANT& value) {
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&value, &putId, 1, 1};
    return callByName(instance, object, name, DISPATCH_PROPERTYPUT, params, nullptr);
}

// Calls `name` (flags: a method or a property get) with `count` arguments, laid out as callByName says, and takes the
// dispatch pointer it returns into `out`; false when the call fails or returns no dispatch pointer.
bool getObject(WordInstance& instance, IDispatch* object, const wchar_t* name, WORD flags, VARIANT* arguments,
               UINT count, NamedArguments named, ScopedComPtr<IDispatch>& out) {
    DISPPARAMS params = {arguments, nullptr, count, 0};
    ScopedVariantArray<1> result;
    if (!callByName(instance, object, name, flags, params, result.data(), named))
        return false;
    *out.put() = result.releaseDispatch(0);
    return bool(out);
}

// A method whose result nobody needs; its arguments laid out as callByName says.
bool callMethod(WordInstance& instance, IDispatch* object, const wchar_t* name, VARIANT* arguments, UINT count,
                NamedArguments named = {}) {
    DISPPARAMS params = {arguments, nullptr, count, 0};
    return callByName(instance, object, name, DISPATCH_METHOD, params, nullptr, named);
}

// The extension as Windows reads it: from the last dot of the file name on ("name.rtf", ".rtf"), else empty.
std::wstring extensionOf(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    const size_t separator = path.find_last_of(L"\\/:");
    if (dot == std::wstring::npos || (separator != std::wstring::npos && separator > dot))
        return {};
    return path.substr(dot);
}

bool setBstr(VARIANT& value, const std::wstring& text) {
    ScopedBstr built(SysAllocStringLen(text.data(), UINT(text.size())));
    if (built.get() == nullptr)
        return false;
    value.vt = VT_BSTR;
    value.bstrVal = built.release(); // the VARIANT owns (and frees) it from here
    return true;
}

void setI2(VARIANT& value, int16_t number) {
    value.vt = VT_I2;
    value.iVal = number;
}

void setI4(VARIANT& value, int32_t number) {
    value.vt = VT_I4;
    value.lVal = number;
}

// The values of `named`, in its order, into the first of `values`; false when a text cannot be built.
bool setNamedValues(VARIANT* values, NamedArguments named) {
    for (UINT i = 0; i < named.count; ++i) {
        const NamedArgument& row = named.rows[i];
        if (row.text != nullptr) {
            if (!setBstr(values[i], row.text))
                return false;
        } else {
            values[i].vt = VT_BOOL;
            values[i].boolVal = row.flag ? VARIANT_TRUE : VARIANT_FALSE;
        }
    }
    return true;
}

// Step 6: macros off, then Open(FileName, the named arguments) -> the session's document.
bool openDocument(WordSession& session, const std::wstring& documentPath) {
    ScopedVariantArray<1> security;
    setI4(security[0], kMacrosForceDisabled);
    if (!putProperty(session.instance, session.application.get(), L"AutomationSecurity", security[0]))
        return false;
    constexpr NamedArguments named = namedArguments(kOpenArguments);
    ScopedVariantArray<named.count + 1> open; // the named arguments, then FileName
    return setNamedValues(open.data(), named) && setBstr(open[named.count], documentPath) &&
           getObject(session.instance, session.documents.get(), L"Open", DISPATCH_METHOD, open.data(), named.count + 1,
                     named, session.document);
}

// Step 7: SaveAs(FileName, FileFormat, the named arguments).
bool saveDocument(WordSession& session, const std::wstring& targetPath) {
    const bool asRtf = extensionOf(targetPath) == L".rtf"; // exactly: ".RTF" is saved as .docx
    constexpr NamedArguments named = namedArguments(kSaveAsArguments);
    ScopedVariantArray<named.count + 2> saveAs; // the named arguments, then FileFormat and FileName (last-first)
    setI4(saveAs[named.count], asRtf ? kWordFormatRtf : kWordFormatDocumentDefault);
    return setNamedValues(saveAs.data(), named) && setBstr(saveAs[named.count + 1], targetPath) &&
           callMethod(session.instance, session.document.get(), L"SaveAs", saveAs.data(), named.count + 2, named);
}

// Steps 3 to 7 on a started application; the session keeps what they opened for the clean-up.
WordStepResult runDocumentSteps(WordSession& session, const std::wstring& documentPath,
                                const std::wstring& targetPath) {
    IDispatch* application = session.application.get();
    ScopedVariantArray<1> visible;
    setI2(visible[0], 0);
    if (!putProperty(session.instance, application, L"Visible", visible[0]))
        return WordStepResult::Visible;
    ScopedVariantArray<1> displayAlerts;
    setI4(displayAlerts[0], 0);
    if (!putProperty(session.instance, application, L"DisplayAlerts", displayAlerts[0]))
        return WordStepResult::DisplayAlerts;
    if (!getObject(session.instance, application, L"Documents", DISPATCH_PROPERTYGET, nullptr, 0, {},
                   session.documents))
        return WordStepResult::Documents;
    if (!openDocument(session, documentPath))
        return WordStepResult::Open;
    if (!saveDocument(session, targetPath))
        return WordStepResult::SaveAs;
    return WordStepResult::Ok;
}

// Whatever failed: the opened document is closed without saving, Word quits, and every interface is released once,
// in this order. Results are ignored; a name Word does not know is simply not called.
void endSession(WordSession& session) {
    if (session.document) {
        ScopedVariantArray<1> saveChanges;
        setI4(saveChanges[0], 0); // wdDoNotSaveChanges
        (void)callMethod(session.instance, session.document.get(), L"Close", saveChanges.data(), 1);
        releaseWatched(session.instance, session.document);
    }
    releaseWatched(session.instance, session.documents);
    if (session.application) {
        (void)callMethod(session.instance, session.application.get(), L"Quit", nullptr, 0);
        releaseWatched(session.instance, session.application);
    }
}
} // namespace

void setWordCallLimit(uint32_t milliseconds) {
    gCallLimitMs.store(milliseconds != 0 ? milliseconds : kDefaultCallLimitMs);
}

WordStepResult saveAsWithWord(const std::wstring& documentPath, const std::wstring& targetPath) {
    CLSID classId = {};
    if (FAILED(CLSIDFromProgID(kWordProgId, &classId)))
        return WordStepResult::ClassLookup;
    WordSession session;
    const std::vector<DWORD> before = serverProcessIds(classId);
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(session.application.put()))) ||
        !session.application)
        return WordStepResult::ApplicationStart;
    findStartedInstance(session.instance, classId, before);
    const WordStepResult result = runDocumentSteps(session, documentPath, targetPath);
    endSession(session);
    return result;
}
