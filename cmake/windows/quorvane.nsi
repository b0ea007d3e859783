; SPDX-License-Identifier: MIT
; The Windows installer of Quorvane, one per architecture, made by makensis from the
; files cmake/windows/MakeRelease.cmake lays out and the facts it passes as defines:
;   ARCH         x86_64 or i686
;   VERSION      1.0.0.1
;   PUBLISHER    the copyright holder, COPYRIGHT the copyright line
;   STAGE        the folder of the files to install
;   ICON         the program's icon, OUTFILE the installer to write
;   SIGN         (optional) a command that signs the file named by %1 in place
;
; It installs for all users: both programs, their README and licences under Program
; Files, a Start-menu shortcut, an entry in Add/Remove Programs, and "Open with" for
; MPEG audio files, without taking the default program of any of them. On request it
; puts the folder on the system PATH, for quorvane-cli: the component "Add to PATH", or
; /ADDTOPATH on the command line (with /S, a silent install). The uninstaller takes
; away every file, key, value and shortcut the installer made, and the PATH entry if
; the installer added it; nothing else.

; The target comes before anything else: a 64-bit installer runs as a 64-bit process,
; so $PROGRAMFILES is "C:\Program Files" and the registry is the 64-bit one. Named
; later, the installer is built for the 32-bit stub and installs into
; "Program Files (x86)".
!if "${ARCH}" == "x86_64"
  Target amd64-unicode
!else
  Target x86-unicode
!endif
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define PRODUCT "Quorvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define APPLICATION_KEY "Software\Classes\Applications\quorvane.exe"
!define PROGID "Quorvane.AudioFile"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; The value of the uninstall key that records the PATH entry the installer added.
!define PATH_DONE_VALUE "PathEntry"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Unicode true
RequestExecutionLevel admin
ManifestDPIAware true
ManifestSupportedOS all
!if "${ARCH}" == "x86_64"
  InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else
  ; 32-bit Windows: "C:\Program Files"; 64-bit Windows: "C:\Program Files (x86)".
  InstallDir "$PROGRAMFILES\${PRODUCT}"
!endif
; A second installation goes where the first one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${PRODUCT} ${VERSION}"
; The installed files keep the time of the release (the staged files carry it), so the
; same files make the same installer.
SetDateSave on

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} installer (${ARCH})"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"

!ifdef SIGN
  ; The uninstaller is made inside the installer, so it is signed while makensis packs
  ; it; the installer itself once it is written.
  !uninstfinalize '${SIGN}' = 0
  !finalize '${SIGN}' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
; The licence is shown, not asked to be accepted: the MIT licence asks nothing of
; someone who only uses the program.
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "${PRODUCT} is free software under the MIT licence."
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept anything to use it. The licences \
  of the other software the programs hold are in THIRD-PARTY-NOTICES.txt."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
; The finish page offers no "Start Quorvane": started from here the program would run
; with the installer's administrator rights, and save tags with them.
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The extensions "Open with" offers Quorvane for, as the command-line tool walks them.
!macro ForEachExtension MACRO
  !insertmacro ${MACRO} ".mp3"
  !insertmacro ${MACRO} ".mp2"
  !insertmacro ${MACRO} ".mp1"
  !insertmacro ${MACRO} ".mpa"
!macroend

!macro OfferToOpen EXTENSION
  WriteRegStr HKLM "${APPLICATION_KEY}\SupportedTypes" "${EXTENSION}" ""
  WriteRegNone HKLM "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGID}"
!macroend

; Takes away only the value the installer added, then the keys that are left empty of
; values and subkeys: a key that holds anything (the default program, the content type,
; another program's "Open with") stays as it is.
!macro NoLongerOfferToOpen EXTENSION
  DeleteRegValue HKLM "Software\Classes\${EXTENSION}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXTENSION}\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\${EXTENSION}"
!macroend

!macro Files VERB
  !insertmacro ${VERB} "quorvane.exe"
  !insertmacro ${VERB} "quorvane-cli.exe"
  !insertmacro ${VERB} "README.txt"
  !insertmacro ${VERB} "LICENSE.txt"
  !insertmacro ${VERB} "THIRD-PARTY-NOTICES.txt"
!macroend
!macro InstallFile NAME
  File "${STAGE}\${NAME}"
!macroend
!macro RemoveFile NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !insertmacro Files InstallFile
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\quorvane.exe" "" \
    "$INSTDIR\quorvane.exe" 0 SW_SHOWNORMAL "" \
    "Show the MPEG audio frames and edit the ID3v1 tag of MP3 files"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; "Open with": the program by its file name, with the types it takes, and a file type
  ; of its own that each extension lists among the ones it may be opened as. The
  ; extensions' default (the program that opens them on a double click) is not touched.
  WriteRegStr HKLM "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKLM "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\quorvane.exe,0"
  WriteRegStr HKLM "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\quorvane.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "MPEG audio file"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\quorvane.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\quorvane.exe" "%1"'
  !insertmacro ForEachExtension OfferToOpen
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED
SectionEnd

Section /o "Add to PATH (for quorvane-cli)" SectionPath
  Call AddToPath
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

; The system PATH, changed only where it can be read whole: the installer's strings hold
; ${NSIS_MAX_STRLEN} characters, and a longer PATH is left alone rather than cut (the
; user is told, and adds the folder himself). ReadRegStr reads the value as it is stored,
; with its %VARIABLES% unexpanded, and the value is written back as REG_EXPAND_SZ.
; Entries are compared as Windows compares names, without regard to case.
Var PathEntry
Var PathReadable
Var PathValue
Var PathWrapped
Var PathAt

; Sets $PathAt to where ";$PathEntry;" begins in ";$PathValue;", or -1.
!macro FindPathEntryFunction UN
  Function ${UN}FindPathEntry
    StrCpy $PathWrapped ";$PathValue;"
    StrLen $R1 ";$PathEntry;"
    StrCpy $PathAt 0
    ${Do}
      StrCpy $R2 $PathWrapped $R1 $PathAt
      ${If} $R2 == ""
        StrCpy $PathAt -1
        ${ExitDo}
      ${EndIf}
      ${If} $R2 == ";$PathEntry;"
        ${ExitDo}
      ${EndIf}
      IntOp $PathAt $PathAt + 1
    ${Loop}
  FunctionEnd
!macroend
!insertmacro FindPathEntryFunction ""
!insertmacro FindPathEntryFunction "un."

; Reads the PATH into $PathValue, and sets $PathReadable to 1 when it was read whole with
; room for one more entry, else to 0 (no PATH value, or a longer one). The result is not
; left in the error flag: LogicLib's tests of the flag clear it.
!macro ReadPathFunction UN
  Function ${UN}ReadPath
    StrCpy $PathReadable 0
    ClearErrors
    ReadRegStr $PathValue HKLM "${ENVIRONMENT_KEY}" "Path"
    IfErrors done
    StrLen $R1 "$PathValue;$PathEntry;;"
    IntCmp $R1 ${NSIS_MAX_STRLEN} done 0 done
    StrCpy $PathReadable 1
    done:
    ${If} $PathReadable != 1
      MessageBox MB_ICONEXCLAMATION|MB_OK "The system PATH is too long for this program \
        to change it safely, so it was left as it is. Change it yourself: the folder is \
        $PathEntry" /SD IDOK
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro ReadPathFunction ""
!insertmacro ReadPathFunction "un."

!macro PathChanged
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

; Appends the folder to the PATH unless it is there already, and records that it did, so
; that the uninstaller takes away only an entry the installer made.
Function AddToPath
  StrCpy $PathEntry "$INSTDIR"
  Call ReadPath
  ${IfThen} $PathReadable != 1 ${|} Return ${|}
  Call FindPathEntry
  ${IfThen} $PathAt >= 0 ${|} Return ${|}
  ${If} $PathValue == ""
    StrCpy $PathValue "$PathEntry"
  ${Else}
    StrCpy $PathValue "$PathValue;$PathEntry"
  ${EndIf}
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $PathValue
  WriteRegStr HKLM "${UNINSTALL_KEY}" "${PATH_DONE_VALUE}" "$PathEntry"
  !insertmacro PathChanged
FunctionEnd

; Takes the folder's entry out of the PATH and leaves every other character as it was.
Function un.RemoveFromPath
  Call un.ReadPath
  ${IfThen} $PathReadable != 1 ${|} Return ${|}
  Call un.FindPathEntry
  ${IfThen} $PathAt < 0 ${|} Return ${|}
  ; ";a;ENTRY;b;" -> ";a" + ";b;" -> "a;b"
  StrLen $R1 ";$PathEntry"
  IntOp $R1 $PathAt + $R1
  StrCpy $R2 $PathWrapped $PathAt
  StrCpy $R3 $PathWrapped "" $R1
  StrCpy $PathValue "$R2$R3" -1 1
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $PathValue
  !insertmacro PathChanged
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ReadRegStr $PathEntry HKLM "${UNINSTALL_KEY}" "${PATH_DONE_VALUE}"
  ${If} $PathEntry != ""
    Call un.RemoveFromPath
  ${EndIf}

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !insertmacro Files RemoveFile
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay, and so does the folder then.
  RMDir "$INSTDIR"

  !insertmacro ForEachExtension NoLongerOfferToOpen
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  DeleteRegKey HKLM "${APPLICATION_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED
SectionEnd
