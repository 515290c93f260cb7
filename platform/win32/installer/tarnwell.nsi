; The Windows installer of Tarnwell: for the user alone, with no
; administrator rights, into the user's own programs folder; a Start-menu
; entry that runs the program in the user's profile folder, where its
; catalogue is kept; an entry in the installed programs with an uninstaller
; that removes the program and its entries and never a catalogue.
; Built by makensis with PROGRAM (tarnwell.exe), ICON, VERSION and OUTFILE
; defined on its command line.

; 64-bit, as the program is.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwell"

Name "Tarnwell"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Tarnwell"

Var InstalledFolder ; of the copy installed before, if any
; The first folder of the installation's path that did not exist before the
; installation made it ("C:\My Apps" for "C:\My Apps\Tarnwell"), kept in the
; installed-programs entry: the uninstall removes the folders up to it that
; it leaves empty.
Var CreatedFolder
Var MovedFrom ; the CreatedFolder of the copy installed before
; How the caption ends once the work has stopped: "Completed", or
; "Cancelled" when the user cancelled it; and what the last page then says.
; A cancelled run ends on a finished page too, whose Close ends it.
Var Ending
Var EndText
SubCaption 4 ": $Ending"
UninstallSubCaption 2 ": $Ending"
CompletedText "$EndText"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Tarnwell"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Tarnwell ${VERSION} Setup"
VIAddVersionKey "CompanyName" "Quorrin"
VIAddVersionKey "LegalCopyright" "Copyright 2026 Quorrin"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Before any file is replaced or removed: a Tarnwell of this installation
; that is running keeps its program file from being written (Windows will not
; write a running program), and would be left behind. The user is asked to
; close it, and a Cancel there says that the work was cancelled; a silent run
; ends with status 2 and changes nothing, as a cancelled one does. The folder
; of the installation is on the stack.
!macro STOP_FOR_A_RUNNING_TARNWELL un work
Function ${un}StopForARunningTarnwell
    Exch $R9
    retry:
    IfFileExists "$R9\tarnwell.exe" 0 done
    ClearErrors
    FileOpen $0 "$R9\tarnwell.exe" a
    IfErrors running
    FileClose $0
    Goto done
    running:
    StrCpy $Ending "Cancelled"
    SetErrorLevel 2
    IfSilent quiet
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Tarnwell is running from $R9.$\r$\n$\r$\nClose it, then choose Retry." IDRETRY again
    StrCpy $EndText "${work} was cancelled: nothing was changed."
    Goto done
    again:
    StrCpy $Ending "Completed"
    SetErrorLevel 0
    Goto retry
    quiet:
    StrCpy $EndText "Tarnwell is running from $R9: nothing was changed."
    done:
    Pop $R9
FunctionEnd
!macroend
!insertmacro STOP_FOR_A_RUNNING_TARNWELL "" "Setup"
!insertmacro STOP_FOR_A_RUNNING_TARNWELL "un." "Uninstall"

Function .onInit
    SetShellVarContext current
    StrCpy $Ending "Completed"
    StrCpy $EndText "Completed"
    ReadRegStr $InstalledFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $CreatedFolder HKCU "${UNINSTALL_KEY}" "CreatedFolder"
    ; A reinstall goes where the installed program is, so that there are
    ; never two copies with one entry; one into another folder (/D=) moves it
    ; there. Set here, not by InstallDirRegKey, whose folder the page shows
    ; with a "\" at its end.
    StrCmp $InstalledFolder "" chosen
    StrCmp $INSTDIR "$LOCALAPPDATA\Programs\Tarnwell" 0 chosen
    StrCpy $INSTDIR $InstalledFolder
    chosen:
FunctionEnd

Function un.onInit
    SetShellVarContext current
    StrCpy $Ending "Completed"
    StrCpy $EndText "Completed"
    ${un.GetParameters} $0
    ClearErrors
    ${un.GetOptions} $0 "/REMOVEUNINSTALLER" $1
    IfErrors uninstall
    ClearErrors
    ${un.GetOptions} $0 "/CREATED=" $CreatedFolder
    Call un.RemoveUninstaller
    Quit
    uninstall:
    ReadRegStr $CreatedFolder HKCU "${UNINSTALL_KEY}" "CreatedFolder"
FunctionEnd

; An uninstaller run in its own folder (_?=), as the registered silent
; uninstall is so that its status tells, cannot remove its own file while it
; runs. So, once it has removed the program, it starts itself once more
; without _?=, which copies it to the temporary folder and runs the copy with
; /REMOVEUNINSTALLER: that one removes it once it has ended.
Function un.onUninstSuccess
    StrCmp $Ending "Cancelled" removed
    IfFileExists "$INSTDIR\uninstall.exe" 0 removed
    Exec '"$INSTDIR\uninstall.exe" /S /REMOVEUNINSTALLER /CREATED="$CreatedFolder"'
    removed:
FunctionEnd

; Waits up to a minute for the uninstaller in the folder to end, then
; removes it, and the folder when nothing else is left in it.
Function un.RemoveUninstaller
    StrCpy $0 0
    retry:
    Delete "$INSTDIR\uninstall.exe"
    IfFileExists "$INSTDIR\uninstall.exe" 0 done
    IntOp $0 $0 + 1
    IntCmp $0 600 done
    Sleep 100
    Goto retry
    done:
    Push $INSTDIR
    Call un.RemoveEmptyFolders
FunctionEnd

; Removes the folder on the stack when it is empty, and then each folder
; above it that the installation made ($CreatedFolder and those below it)
; and that is left empty.
!macro REMOVE_EMPTY_FOLDERS un
Function ${un}RemoveEmptyFolders
    Exch $R8
    Push $R7
    Push $R6
    RMDir $R8
    StrCmp $CreatedFolder "" done
    up:
    StrCmp $R8 $CreatedFolder done
    StrLen $R7 $CreatedFolder
    StrCpy $R6 $R8 1 $R7
    StrCmp $R6 "\" 0 done ; not below the folder made
    StrCpy $R6 $R8 $R7
    StrCmp $R6 $CreatedFolder 0 done
    StrLen $R7 $R8 ; up to the last "\": the folder above
    parent:
    IntOp $R7 $R7 - 1
    IntCmp $R7 0 done done
    StrCpy $R6 $R8 1 $R7
    StrCmp $R6 "\" 0 parent
    StrCpy $R8 $R8 $R7
    RMDir $R8
    Goto up
    done:
    Pop $R6
    Pop $R7
    Pop $R8
FunctionEnd
!macroend
!insertmacro REMOVE_EMPTY_FOLDERS ""
!insertmacro REMOVE_EMPTY_FOLDERS "un."

; The first folder of the installation's path that is not there yet, in
; $CreatedFolder: empty when the folder itself is there. A folder made by
; the installation moved from stays the first made when this one is below it.
Function FindFolderToMake
    Push $R8
    Push $R7
    StrCpy $R8 $INSTDIR
    StrCpy $R7 $CreatedFolder
    StrCpy $CreatedFolder ""
    up:
    IfFileExists "$R8\*.*" made
    StrCpy $CreatedFolder $R8
    ${GetParent} $R8 $R8
    StrCmp $R8 "" made up
    made:
    StrCmp $R7 "" done
    StrLen $R8 $R7
    StrCpy $R8 "$INSTDIR" $R8
    StrCmp $R8 $R7 0 done
    StrLen $R8 $R7
    StrCpy $R8 "$INSTDIR" 1 $R8
    StrCmp $R8 "\" 0 done
    IfFileExists "$R7\*.*" 0 done
    StrCpy $CreatedFolder $R7
    done:
    Pop $R7
    Pop $R8
FunctionEnd

Section
    Push $INSTDIR
    Call StopForARunningTarnwell
    StrCmp $Ending "Cancelled" end
    ; A copy installed in another folder moves here: it must not be running
    ; either, and its files go once the new ones are in place.
    StrCmp $InstalledFolder "" checked
    StrCmp $InstalledFolder $INSTDIR checked
    Push $InstalledFolder
    Call StopForARunningTarnwell
    StrCmp $Ending "Cancelled" end
    checked:
    ; A reinstall into the same folder keeps what the first install made.
    StrCpy $MovedFrom $CreatedFolder
    StrCmp $InstalledFolder $INSTDIR found
    Call FindFolderToMake
    found:
    SetOutPath "$INSTDIR"
    File "/oname=tarnwell.exe" "${PROGRAM}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; A shortcut starts in the folder set last.
    SetOutPath "$PROFILE"
    CreateShortCut "$SMPROGRAMS\Tarnwell.lnk" "$INSTDIR\tarnwell.exe" "" "$INSTDIR\tarnwell.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tarnwell"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quorrin"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnwell.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; Only the installer's own files of the copy moved here; its folder goes
    ; only when nothing else is left in it, so a catalogue kept there stays.
    StrCmp $InstalledFolder "" moved
    StrCmp $InstalledFolder $INSTDIR moved
    Delete "$InstalledFolder\tarnwell.exe"
    Delete "$InstalledFolder\uninstall.exe"
    Push $CreatedFolder
    StrCpy $CreatedFolder $MovedFrom
    Push $InstalledFolder
    Call RemoveEmptyFolders
    Pop $CreatedFolder
    moved:
    WriteRegStr HKCU "${UNINSTALL_KEY}" "CreatedFolder" "$CreatedFolder"
    end:
SectionEnd

; Only the files the installer made are removed; the folder goes only when
; nothing else is left in it, so a catalogue kept there stays.
Section "Uninstall"
    Push $INSTDIR
    Call un.StopForARunningTarnwell
    StrCmp $Ending "Cancelled" end
    Delete "$SMPROGRAMS\Tarnwell.lnk"
    Delete "$INSTDIR\tarnwell.exe"
    Delete "$INSTDIR\uninstall.exe"
    Push $INSTDIR
    Call un.RemoveEmptyFolders
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    end:
SectionEnd
