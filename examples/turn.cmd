@echo off
rem After each turn of the game: turn.cmd GAME-FOLDER
rem
rem The host's turn first, the command below, which the operator puts in; then talmira scores
rem the turn and sends the standings to the races as messages, and talmira-standings records
rem them in the history and writes the page. The programs come from the PATH. The game folder
rem is the one argument, taken as its full path and quoted wherever it is used, so that no
rem folder's name (/? or --help, say) is taken for an option.
setlocal DisableDelayedExpansion
if "%~1"=="" goto usage
if not "%~2"=="" goto usage
set "GAME=%~f1"
rem The host's turn.
host-run-turn.exe "%GAME%"
if %errorlevel% neq 0 exit /b 1
call :count BEFORE
if errorlevel 1 exit /b 1
talmira.exe "%GAME%" < NUL > "%GAME%\talmira.out"
rem Not "if errorlevel 1": Ctrl+C ends talmira with 0xC000013A, a negative ERRORLEVEL.
if %errorlevel% equ 0 goto standings
rem Not a byte of talmira.out: cmd.exe cannot filter the race names it holds.
echo talmira failed, see "%GAME%\talmira.out" 1>&2
call :count AFTER
if errorlevel 1 (
    echo do not run talmira again before the count is known 1>&2
    exit /b 1
)
if "%AFTER%"=="%BEFORE%" (
    echo no message was sent: mend the cause, then run talmira again 1>&2
) else (
    echo the messages were sent ^(count %BEFORE%, now %AFTER%^): do not rerun 1>&2
)
exit /b 1

rem The standings for the players: the turn into the history, and the page.
:standings
talmira-standings.exe "%GAME%" > NUL
if %errorlevel% neq 0 exit /b 1
exit /b 0

:usage
echo usage: turn.cmd GAME-FOLDER 1>&2
exit /b 1

rem The message count, from the listing's first line ("index messpnt.ext:
rem 146 bytes, count 18"); no index yet counts as 0. A listing that shows no
rem count for any other reason stops the script: the count cannot be told.
:count
set "%1="
for /f "tokens=1,6 delims=, " %%a in ('talmira-messages.exe "%GAME%" 2^>"%GAME%\talmira-messages.err"') do (
    if "%%a"=="index" set "%1=%%b"
)
if defined %1 exit /b 0
find "no messpnt.ext in" < "%GAME%\talmira-messages.err" > NUL
if not errorlevel 1 (
    set "%1=0"
    exit /b 0
)
echo cannot count the messages: 1>&2
type "%GAME%\talmira-messages.err" 1>&2
exit /b 1
