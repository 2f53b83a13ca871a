// The question and the result message around one template installer run; see wordTemplateInstaller.h.
#include "wordTemplateInstaller.h"

#include "messageBox.h"

namespace {
// Puts a line break after each folder, so {"A", "B"} gives "A\r\nB\r\n", and an empty list gives
// an empty string.
std::wstring folderList(const std::vector<std::wstring>& folders) {
    std::wstring text;
    for (const std::wstring& folder : folders)
        text += folder + L"\r\n";
    return text;
}

// What could not be taken out, one paragraph for each reason that applies; empty when everything was.
std::wstring removalText(const WordTemplateOutcome& outcome) {
    std::wstring text;
    // Adds one paragraph: the lead-in, a blank line, the folder list, then the advice. Any
    // paragraph after the first is set off by a blank line.
    const auto paragraph = [&text](const std::vector<std::wstring>& folders, const wchar_t* before,
                                   const wchar_t* after) {
        // A reason with no folders adds nothing. So when all three lists are empty, the whole text
        // stays empty.
        if (folders.empty())
            return;
        if (!text.empty())
            text += L"\r\n\r\n";
        // The folder list already ends in a line break, so one more line break puts a blank line
        // between the list and the advice.
        text += before + (L"\r\n\r\n" + folderList(folders)) + L"\r\n" + after;
    };
    paragraph(outcome.removalFailed, L"The Word template could not be removed from these Word start-up folders:",
              L"Microsoft Word may still be using it. Close Microsoft Word and try again.");
    paragraph(outcome.unreachable,
              L"These Word start-up folders cannot be reached now, so the Word template could not be removed from "
              L"them:",
              L"They may lie on a network or removable drive that is not connected. They stay recorded: connect the "
              L"drive and try again.");
    paragraph(outcome.notFullPaths,
              L"These recorded Word start-up folders are not a full path, so where they lie cannot be known and "
              L"nothing was removed from them:",
              L"They are no longer recorded. If a Veltrim.dotm is left in such a folder, delete it by hand.");
    return text;
}

// Why the shared list was left as it was.
const wchar_t* sharedListProblemText(SharedListProblem problem) {
    // None and Unavailable get the same text. The return after the switch gives that text again
    // for any value the switch does not list.
    switch (problem) {
    case SharedListProblem::None:
    case SharedListProblem::Unavailable:
        return L"Another program may be using it.";
    case SharedListProblem::NotAList:
        return L"It cannot be read as a list of folders (or it would hold too many), so it was left as it is.";
    case SharedListProblem::Linked:
        return L"It, or its folder, is a link or another name of a file elsewhere, so it was left as it is.";
    case SharedListProblem::NotWritten:
        return L"It could not be written (the disk may be full); its old text was kept.";
    }
    return L"Another program may be using it.";
}
} // namespace

// Ok and NoSuiteInstall take the caller's texts. The other results build their message from the
// folder lists and paths in the outcome. The case is chosen by outcome.result, not by a separate
// argument.
std::wstring wordTemplateResultText(const WordTemplateOutcome& outcome, const WordTemplateTexts& texts) {
    switch (outcome.result) {
    case WordTemplateResult::Ok:
        return texts.takesEffect;
    case WordTemplateResult::NoSuiteInstall:
        return texts.moduleNotFound;
    case WordTemplateResult::UserKeyNotWritable:
        return L"The list of Word start-up folders could not be saved in the registry "
               L"(HKEY_CURRENT_USER\\SOFTWARE\\Veltrim\\main). The Veltrim Math ribbon may not have changed "
               L"everywhere; please try again.";
    case WordTemplateResult::TemplateMissing:
        return L"The Word template is missing:\r\n\r\n" + outcome.templateSource +
               L"\r\n\r\nThe Veltrim Math ribbon was not enabled. Installing Veltrim Sorvanta again restores the "
               L"template.";
    case WordTemplateResult::CopyFailed: {
        std::wstring text = L"The Word template could not be copied into these Word start-up folders:\r\n\r\n" +
                            folderList(outcome.copyFailed) +
                            L"\r\nThe Veltrim Math ribbon will be missing there. Make sure Microsoft Word is not "
                            L"running and try again.";
        // A run can both fail to copy and fail to remove, so the copy message carries any removal
        // paragraphs after a blank line.
        const std::wstring removal = removalText(outcome);
        if (!removal.empty())
            text += L"\r\n\r\n" + removal;
        return text;
    }
    case WordTemplateResult::RemovalIncomplete:
        // The message holds only the removal paragraphs, so it is empty if every list in the
        // outcome is empty.
        return removalText(outcome);
    case WordTemplateResult::SharedListNotUpdated:
        // The install itself went through, so the usual success text comes first. The shared
        // list's path and the reason it was left alone follow it.
        return texts.takesEffect +
               L"\r\n\r\nThe list of Word start-up folders that all users of this computer "
               L"share could not be updated:\r\n\r\n" +
               outcome.sharedListPath + L"\r\n\r\n" + sharedListProblemText(outcome.sharedListProblem);
    }
    // Reached only by a result value that no case above lists.
    return texts.moduleNotFound;
}

UINT wordTemplateResultIcon(WordTemplateResult result) {
    // Every result except Ok shows a warning icon, including SharedListNotUpdated, whose text
    // opens with the success message.
    return result == WordTemplateResult::Ok ? MB_ICONINFORMATION : MB_ICONWARNING;
}

// With silent set, there is no question and no result box, but the installer still runs.
void setupWordTemplate(HWND owner, bool silent, bool install, const WordTemplateTexts& texts,
                       const WordTemplateEnvironment& environment) {
    if (!silent) {
        const std::wstring& question = install ? texts.enableQuestion : texts.disableQuestion;
        // Any answer other than Yes, such as No, Cancel or closing the box, returns before
        // anything is installed.
        if (showMessageBox(owner, question, kWordTemplateCaption, MB_ICONQUESTION | MB_YESNOCANCEL) != IDYES)
            return;
    }
    WordTemplateOutcome outcome;
    // The icon comes from the returned result, while the text reads outcome.result, which this
    // call fills in.
    const WordTemplateResult result = installWordTemplate(install, environment, outcome);
    if (!silent)
        showMessageBox(owner, wordTemplateResultText(outcome, texts), kWordTemplateCaption,
                       wordTemplateResultIcon(result));
}
