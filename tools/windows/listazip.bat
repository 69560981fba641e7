@echo off
rem listazip.bat: Rotulix's list command for cmd.exe. Writes listazip.dat in
rem the current directory: the files whose names end in .zip, .arj or .rar
rem in any case (not .zipx), in the order the directory gives them (name
rem order on NTFS), one a line with CR LF, each name in UTF-8. An old
rem listazip.dat goes first; when no archive is found, no list file is
rem left, and Rotulix says so.
rem
rem Names reach the list through FOR variables alone, which cmd.exe never
rem reads again for %% ^ & ( ) ; or ! (delayed expansion is off), so every
rem name is written as it is on disk. They come from the directory itself,
rem never through a pipe: a pipe's bytes are read back in another code page
rem than the one they were written in (Wine's cmd.exe reads them in the ANSI
rem page), and a name outside ASCII would come out twice encoded. Every
rem name of the directory is looked at, with its extension compared whole:
rem a pattern such as *.zip also matches a long name by its short 8.3 name.
rem
rem UTF-8 is the console's code page while the list is written (chcp
rem 65001), and the one it had is given back. Without a console chcp
rem cannot change it, and names outside ASCII are written in the system's
rem code page, which Rotulix does not read back as the same name.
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
for %%F in (*) do (
  if /i "%%~xF"==".zip" >>listazip.dat echo %%F
  if /i "%%~xF"==".arj" >>listazip.dat echo %%F
  if /i "%%~xF"==".rar" >>listazip.dat echo %%F
)
:end
if defined listazip_cp if not "%listazip_cp%"=="0" chcp %listazip_cp% >nul 2>nul
exit /b %listazip_status%
