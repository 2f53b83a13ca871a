// What the Microsoft Word stand-in (wordStandIn.exe, a local COM server of our own) and its test share: its class,
// its switches, its documents and its log.
//
// The test registers the ProgID "Word.Application" for kClassText with LocalServer32 naming the program and its
// switches (COM adds "-Embedding"):
//   "--log=PATH"      the log file (required)
//   --fail=NAME       Invoke of that member fails (E_FAIL)
//   --unknown=NAME    GetIDsOfNames does not know that name, a member's or a parameter's (DISP_E_UNKNOWNNAME)
//   --hang=NAME       Invoke of that member never returns
//   --empty=NAME      Invoke of that member succeeds but returns nothing (Documents, Open: no object)
// NAME is one of the members below; the switches may be given together for different names.
//
// Objects and members: app (Visible, DisplayAlerts, AutomationSecurity, Documents, Quit), documents (Open), document
// (SaveAs, Close). Methods take their parameters by position or by name, as Word does: GetIDsOfNames gives a
// parameter's id (its position in Word's order) when the method's name comes first, and Invoke sorts the named
// arguments (rgvarg[i] for rgdispidNamedArgs[i], ahead of the positional ones) into their places, refusing a name
// the method does not have, one given twice, or more arguments than it takes. AutomationSecurity starts at 1
// (msoAutomationSecurityLow, as in a Word started by automation).
// Open reads the named file's bytes and fails when it cannot; SaveAs writes them to its FileName whatever the format.
// Both add the file to the recent-files list (a "recent" line) unless AddToRecentFiles is False. Open without ReadOnly
// True holds the document for writing and puts its owner file "~$" + name beside it until Close or the document's
// release (so an instance ended in between leaves it). A document's bytes may hold marks that make it act as such a
// document does in Word, in this order:
//   kEncryptedMark            encrypted: without PasswordDocument Open waits on the password dialog; with one (never
//                             the right one) it fails
//   kConversionMark           a file Word converts (.htm, .xml, .pdf): Open waits on the "Convert File" dialog unless
//                             ConfirmConversions is False
//   kEncodingMark             a text of an unknown encoding: Open waits on the encoding dialog unless
//                             NoEncodingDialog is True
//   kMacroMark PATH}          an AutoOpen macro: unless AutomationSecurity is 3 (msoAutomationSecurityForceDisable),
//                             Open runs it, which appends the document's path as a line to the file PATH
// Waiting on a dialog is a hang: nobody sees it.
// Quit ends the process at the release of the last object, or a few seconds after its reply when that does not come;
// without Quit the release of the last object ends it too.
//
// The log, UTF-8 lines written whole, one open-append-close each:
//   started                                           registered, serving
//   names <object> <name,...> count=<n> lcid=<hex4> iid=<null|other> [unknown]
//   invoke <object>.<name> flags=<n> lcid=<hex4> iid=<null|other> named=<dispid,...> args=<arg|arg...>
//   dialog password|conversion|encoding               Open waits on that dialog from now on
//   recent <path>                                     the file went into the recent-files list
//   released <object>                                 its last reference went
//   exit quit|released|lifetime|failed
// Arguments are logged in array order (the named ones first, then the positional ones last-first): I2:<n>, I4:<n>,
// BOOL:<n>, BSTR:<text>, or VT<n> for any other type; a named one of a method has its parameter's name and "=" before
// it.
#pragma once

#include <windows.h>

#include <string>

namespace word_stand_in {

constexpr wchar_t kProgramName[] = L"wordStandIn.exe";
constexpr wchar_t kClassText[] = L"{6E3B52A4-1D0F-4C8B-9A37-5B21C0D4E917}";
// Without Quit or a release the stand-in ends after this long, so a failing test never leaves it running.
constexpr DWORD kLifetimeMs = 30000;

// The marks of a stand-in document (see above).
constexpr char kEncryptedMark[] = "StandInEncrypted";
constexpr char kConversionMark[] = "StandInConversion";
constexpr char kEncodingMark[] = "StandInEncoding";
constexpr char kMacroMark[] = "StandInAutoOpen:";

// The group a test adds to an RTF document to give it `mark` (one of the above, or none: "") and an AutoOpen macro
// that appends to macroFile. The engine copies the group as it is, so the converted RTF carries it too; the path takes
// forward slashes, which RTF leaves alone.
inline std::string markedGroup(const char* mark, const std::string& macroFile) {
    return std::string("{\\*\\standin ") + mark + " " + kMacroMark + macroFile + "}";
}

} // namespace word_stand_in
