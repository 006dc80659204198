@echo off
rem Started by the updater, with the full path of the downloaded, verified update:
rem   update.bat "<file>"
rem Without a file nothing was downloaded, no validator was ended, and nothing is done.
rem
rem tampileur-request-update.exe hands the update to the service TampileurUpdateInstaller,
rem waits for its result and starts the validator again on this desktop, whatever came of it.
rem It runs from a copy in this user's temporary folder, started on its own so that this script
rem ends at once: nothing of the programs' folder, this script included, is then in use while
rem the update replaces it. The folder is named "<folder>\." (a trailing backslash would end
rem its quotes).
setlocal
if "%~1"=="" exit /b 0
rem The copies earlier updates left go; one still running stays.
del /q "%TEMP%\tampileur-request-update-*.exe" >nul 2>nul
set "handover=%TEMP%\tampileur-request-update-%RANDOM%%RANDOM%.exe"
rem Without a copy it runs from here. Whether the copy was made is asked of the file: Wine's
rem cmd runs what follows "||" after a copy that succeeded.
copy /y "%~dp0tampileur-request-update.exe" "%handover%" >nul 2>nul
if not exist "%handover%" set "handover=%~dp0tampileur-request-update.exe"
start "" "%handover%" "%~dp0." "%~1"
exit /b 0
