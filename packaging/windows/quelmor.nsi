; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: a per-user install (no administrator), a Start-menu
; entry and an uninstaller in Add/Remove Programs. Given /CATALOGUE=ADDRESS
; it installs the publisher's settings with the launcher's own
; --install-settings, which checks them before anything is written.
;
; makensis -DVERSION=0.0.1 -DARCH=x86_64 -DFOLDER=<program folder> -DOUTFILE=<setup.exe>
; The program folder holds quelmor.exe, quelmor-digest.exe, README.txt and
; LICENSE.txt (scripts/build-windows.sh makes it).

; The installer is of the programs' own architecture: a 64-bit one for
; x86_64, which runs where the 64-bit launcher does, with no 32-bit layer.
!if "${ARCH}" == "x86_64"
    Target amd64-unicode
!else
    Target x86-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WordFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelmor"

Name "Quelmor ${VERSION}"
OutFile "${OUTFILE}"
; A user's own programs folder, which needs no administrator and which the
; launcher may write its logo folder "images" into.
InstallDir "$LOCALAPPDATA\Programs\Quelmor"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quelmor"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Quelmor ${VERSION} (${ARCH}) setup"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${FOLDER}\LICENSE.txt"

Section "Quelmor"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${FOLDER}\quelmor.exe"
    File "${FOLDER}\quelmor-digest.exe"
    File "${FOLDER}\README.txt"
    File "${FOLDER}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; Started from the menu in its own folder: the settings are then the
    ; user's %APPDATA%\Quelmor\distribute.url, the logos beside the program.
    CreateShortcut "$SMPROGRAMS\Quelmor.lnk" "$INSTDIR\quelmor.exe" "" "$INSTDIR\quelmor.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quelmor"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quelmor"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quelmor.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; The catalogue the installer was handed. The user asked for these
    ; settings by name, so they replace any others (--force); settings that
    ; fail the launcher's check are not installed, and the installer's exit
    ; status says so.
    ; The address is the rest of its word, or of its double quotes: not
    ; GetOptions, which would take the "/" of "https://" for the next option.
    StrCpy $R3 ""
    ${GetParameters} $R0
    ClearErrors
    ${WordFind} "$R0" "/CATALOGUE=" "E+1}" $R1
    ${IfNot} ${Errors}
        StrCpy $R2 $R1 1
        ${If} $R2 == '"'
            StrCpy $R1 $R1 "" 1
            ${WordFind} "$R1" '"' "+1{" $R1
        ${Else}
            ${WordFind} "$R1" " " "+1{" $R1
        ${EndIf}
        StrCpy $R3 $R1
    ${EndIf}
    ${If} $R3 != ""
        DetailPrint "Installing the catalogue settings from $R3"
        ExecWait '"$INSTDIR\quelmor.exe" --install-settings "$R3" --force' $0
        ${If} $0 != 0
            DetailPrint "The catalogue settings could not be installed (status $0)"
            MessageBox MB_ICONEXCLAMATION|MB_OK "The catalogue settings from $R3 could not be installed." /SD IDOK
            SetErrorLevel 3
        ${EndIf}
    ${EndIf}
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Quelmor.lnk"
    Delete "$INSTDIR\quelmor.exe"
    Delete "$INSTDIR\quelmor-digest.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    ; The logo cache beside the program; the user's settings in %APPDATA%
    ; stay, as a user's files do.
    RMDir /r "$INSTDIR\images"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
