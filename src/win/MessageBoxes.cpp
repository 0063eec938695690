// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/MessageBoxes.h"

#include "core/LauncherTexts.h"
#include "core/ShownText.h"
#include "platform/windows/WideText.h"
#include "win/DisplayText.h"

// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <vector>

namespace quelmor::win {
namespace {

using TaskDialogCall = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Task dialogs are comctl32 6's, which the manifest asks for; looked up
// rather than imported, so that the program also starts where it is not.
TaskDialogCall taskDialog()
{
    // The lookup runs on the first call only, and its result, null included, is kept for the rest
    // of the process. GetModuleHandleW finds a module that is already loaded and takes no
    // reference to it.
    static const auto call = [] {
        const HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
        return comctl ? reinterpret_cast<TaskDialogCall>(
                            reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")))
                      : nullptr;
    }();
    return call;
}

enum class Icon
{
    None,
    Error,
    Warning
};

// Tries a task dialog when there are details to fold away, and falls back to MessageBoxW without
// them or when the dialog can't be shown.
void showBox(HWND owner, const std::string& text, const std::string& details, Icon icon,
             bool centredOnScreen)
{
    // The dialog's configuration holds bare pointers into these strings, so they must live until
    // the call returns.
    const std::wstring title = applicationTitle();
    const std::wstring shown = displayText(shownLines(text));
    const std::wstring more = displayText(shownLines(details));
    if (!more.empty()) {
        if (const TaskDialogCall call = taskDialog()) {
            TASKDIALOGCONFIG config{};
            config.cbSize = sizeof config;
            config.hwndParent = owner;
            config.dwFlags = TDF_EXPAND_FOOTER_AREA | TDF_ALLOW_DIALOG_CANCELLATION |
                             (centredOnScreen ? 0 : TDF_POSITION_RELATIVE_TO_WINDOW);
            config.dwCommonButtons = TDCBF_OK_BUTTON;
            config.pszWindowTitle = title.c_str();
            config.pszContent = shown.c_str();
            config.pszExpandedInformation = more.c_str();
            // Icon::None leaves the pointer null, which shows no icon.
            config.pszMainIcon = icon == Icon::Error     ? TD_ERROR_ICON
                                 : icon == Icon::Warning ? TD_WARNING_ICON
                                                         : nullptr;
            // With a single OK button there is no answer to read back, hence the null results. A
            // failed call falls through, so the text still reaches the user.
            if (SUCCEEDED(call(&config, nullptr, nullptr, nullptr)))
                return;
        }
    }
    const std::wstring boxText = more.empty() ? shown : shown + L"\n\n" + more;
    const UINT style = MB_OK | (icon == Icon::Error     ? MB_ICONERROR
                                : icon == Icon::Warning ? MB_ICONWARNING
                                                        : 0);
    MessageBoxW(owner, boxText.c_str(), title.c_str(), style);
}

} // namespace

std::wstring applicationTitle()
{
    std::vector<wchar_t> name(MAX_PATH);
    DWORD length = 0;
    // A return equal to the buffer's size means the path was cut off, so the buffer doubles, from
    // 260 to 520 to 1040 characters. A failure returns 0, which ends the loop with an empty name.
    while ((length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()))) ==
           name.size())
        name.resize(name.size() * 2);
    // On success the length leaves out the terminating null, so the view holds just the path.
    return displayText(
        applicationTitleOf(windows::utf8Text(std::wstring_view(name.data(), length))));
}

void showException(HWND owner, const std::exception_ptr& error)
{
    showBox(owner, exceptionDisplayText(error), exceptionDetails(error), Icon::Error, false);
}

void showMessage(HWND owner, const std::string& text, const std::string& details)
{
    showBox(owner, text, details, Icon::None, true);
}

void showWarning(HWND owner, const std::string& text)
{
    // Empty details mean this always takes the MessageBoxW path.
    showBox(owner, text, {}, Icon::Warning, false);
}

} // namespace quelmor::win
