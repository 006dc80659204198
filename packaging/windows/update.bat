@echo off
rem Started by the updater, with the full path of the downloaded, verified update:
rem   update.bat "<file>"
rem Without a file nothing was downloaded, no validator was ended, and nothing is done.
rem
rem tampileur-request-update.exe hands the update to the service TampileurUpdateInstaller,
rem waits for its result and starts the validator again on this desktop, whatever came of it.
rem It runs from a copy in this user's temporary folder, so that nothing of the programs'
rem folder is in use while the update replaces it; the folder is named "<folder>\." (a trailing
rem backslash would end its quotes).
setlocal
if "%~1"=="" exit /b 0
set "handover=%TEMP%\tampileur-request-update-%RANDOM%%RANDOM%.exe"
copy /y "%~dp0tampileur-request-update.exe" "%handover%" >nul 2>nul || set "handover=%~dp0tampileur-request-update.exe"
"%handover%" "%~dp0." "%~1"
if not "%handover%"=="%~dp0tampileur-request-update.exe" del "%handover%" >nul 2>nul
exit /b 0
