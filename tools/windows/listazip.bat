@echo off
rem listazip.bat: Rotulix's list command for cmd.exe. Writes listazip.dat in
rem the current directory: the regular files whose names end in .zip, .arj
rem or .rar in any case (not .zipx), in the order of dir /o:n, one a line
rem with CR LF, each name in UTF-8. An old listazip.dat goes first; when no
rem archive is found, no list file is left, and Rotulix says so.
rem
rem Names reach the list through FOR variables alone, which cmd.exe never
rem reads again for %% ^ & ( ) ; or ! (delayed expansion is off), so every
rem name is written as it is on disk.
setlocal EnableExtensions DisableDelayedExpansion
set "listazip_cp="
set "listazip_status=0"
for /f "tokens=2 delims=:." %%c in ('chcp') do set /a "listazip_cp=%%c" 2>nul
chcp 65001 >nul 2>nul
if exist listazip.dat del /f /q listazip.dat 2>nul
if exist listazip.dat (
  echo listazip.bat: cannot write listazip.dat: something that is not a file has its name 1>&2
  set "listazip_status=1"
  goto :end
)
for /f "delims=" %%F in ('dir /b /a:-d /o:n 2^>nul') do (
  if /i "%%~xF"==".zip" >>listazip.dat echo %%F
  if /i "%%~xF"==".arj" >>listazip.dat echo %%F
  if /i "%%~xF"==".rar" >>listazip.dat echo %%F
)
:end
if defined listazip_cp chcp %listazip_cp% >nul 2>nul
exit /b %listazip_status%
