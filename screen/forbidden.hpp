// SPDX-License-Identifier: GPL-3.0-or-later
// The host is reached through the platform only. Every file of the
// designer's layers above the platform includes this header (through its
// layer's chief header, which includes screen/ui.hpp); from there on a direct
// use of the host's files, environment, processes or terminal, or of SDL,
// fails to compile with the name of the platform operation to use instead:
//
//   error: 'zimbelo_forbidden__use_platform_OpenFile__not_fopen' was not declared in this scope
//
// The printer model below the platform (escp/, escp/web/) is held to it too:
// its targets take this header first in every file (-include), as it has no
// chief header of the designer's.
//
// The platform itself, the window front end, the programs, the generators,
// tests, benchmarks and fuzz targets reach the host directly; their targets
// define ZIMBELO_HOST_ACCESS. No layer above the platform needs an exception.
#pragma once

#ifndef ZIMBELO_HOST_ACCESS

// The headers that declare these names, or use them in their own inline
// code (the containers' erase calls std::remove), come first and once: what
// follows catches only uses, never their declarations.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <forward_list>
#include <fstream>
#include <functional>
#include <iostream>
#include <list>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Files and folders: platform::OpenFile, ReadItem, WriteBytes, ReadBytesAt,
// FileExists, WriteListing.
#define fopen zimbelo_forbidden__use_platform_OpenFile__not_fopen
#define freopen zimbelo_forbidden__use_platform_OpenFile__not_freopen
#define tmpfile zimbelo_forbidden__use_platform_OpenFile__not_tmpfile
#define open zimbelo_forbidden__use_platform_OpenFile__not_open
#define creat zimbelo_forbidden__use_platform_OpenFile__not_creat
#define rename zimbelo_forbidden__use_platform_OpenFile_which_replaces_on_CloseFile__not_rename
#define ifstream zimbelo_forbidden__use_platform_OpenFile__not_ifstream
#define ofstream zimbelo_forbidden__use_platform_OpenFile__not_ofstream
#define fstream zimbelo_forbidden__use_platform_OpenFile__not_fstream
#define filesystem zimbelo_forbidden__use_platform_OpenFile_FileExists_WriteListing__not_filesystem
#define opendir zimbelo_forbidden__use_platform_WriteListing__not_opendir
#define mkdir zimbelo_forbidden__use_platform_DOS_files__not_mkdir
#define rmdir zimbelo_forbidden__the_designer_deletes_no_folder__not_rmdir
#define remove zimbelo_forbidden__the_designer_deletes_no_file__not_remove
#define unlink zimbelo_forbidden__the_designer_deletes_no_file__not_unlink
#define unlinkat zimbelo_forbidden__the_designer_deletes_no_file__not_unlinkat
#define FILE zimbelo_forbidden__use_platform_OpenFile__not_FILE
#define fdopen zimbelo_forbidden__use_platform_OpenFile__not_fdopen
#define fread zimbelo_forbidden__use_platform_ReadItem_ReadBytesAt__not_fread
#define fgets zimbelo_forbidden__use_platform_ReadItem__not_fgets
#define fwrite zimbelo_forbidden__use_platform_WriteBytes__not_fwrite
#define fclose zimbelo_forbidden__use_platform_CloseFile__not_fclose
#define write zimbelo_forbidden__use_platform_WriteBytes__not_write
#define pwrite zimbelo_forbidden__use_platform_WriteBytes__not_pwrite
#define stat zimbelo_forbidden__use_platform_FileExists_FileSize__not_stat
#define lstat zimbelo_forbidden__use_platform_FileExists_FileSize__not_lstat
#define access zimbelo_forbidden__use_platform_FileExists__not_access
#define mkstemp zimbelo_forbidden__use_platform_OpenFile_which_writes_a_temporary__not_mkstemp
#define tmpnam zimbelo_forbidden__use_platform_OpenFile_which_writes_a_temporary__not_tmpnam
#define chdir zimbelo_forbidden__use_platform_CurrentHostSetup__not_chdir
#define getcwd zimbelo_forbidden__use_platform_CurrentHostSetup__not_getcwd

// The environment: the host setup comes from the command line
// (platform::CurrentHostSetup).
#define getenv zimbelo_forbidden__use_platform_CurrentHostSetup__not_getenv
#define secure_getenv zimbelo_forbidden__use_platform_CurrentHostSetup__not_secure_getenv
#define setenv zimbelo_forbidden__use_platform_CurrentHostSetup__not_setenv

// Processes: print runs go through platform::BeginPrintRun, SendPiece,
// EndPrintRun; the program ends by throwing platform::ProgramEnd.
#define system zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_system
#define popen zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_popen
#define exit zimbelo_forbidden__throw_platform_ProgramEnd__not_exit
#define _Exit zimbelo_forbidden__throw_platform_ProgramEnd__not__Exit
#define quick_exit zimbelo_forbidden__throw_platform_ProgramEnd__not_quick_exit
#define abort zimbelo_forbidden__throw_platform_ProgramEnd__not_abort
#define fork zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_fork
#define vfork zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_vfork
#define execv zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_execv
#define execvp zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_execvp
#define execve zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_execve
#define execl zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_execl
#define execlp zimbelo_forbidden__use_platform_BeginPrintRun_SendPiece__not_execlp

// Time: the clock is platform::Now (virtual when headless, so that key
// scripts run alike everywhere), waiting is platform::Pause.
#define time zimbelo_forbidden__use_platform_Now__not_time
#define clock zimbelo_forbidden__use_platform_Now__not_clock
#define localtime zimbelo_forbidden__use_platform_Now__not_localtime
#define gmtime zimbelo_forbidden__use_platform_Now__not_gmtime
#define mktime zimbelo_forbidden__use_platform_Now__not_mktime
#define system_clock zimbelo_forbidden__use_platform_Now__not_system_clock
#define steady_clock zimbelo_forbidden__use_platform_Now__not_steady_clock
#define high_resolution_clock zimbelo_forbidden__use_platform_Now__not_high_resolution_clock
#define sleep_for zimbelo_forbidden__use_platform_Pause__not_sleep_for
#define sleep_until zimbelo_forbidden__use_platform_Pause__not_sleep_until
#define sleep zimbelo_forbidden__use_platform_Pause__not_sleep
#define usleep zimbelo_forbidden__use_platform_Pause__not_usleep
#define nanosleep zimbelo_forbidden__use_platform_Pause__not_nanosleep

// The terminal: the text screen is platform::TextScreenLine, reasons of
// failures go with the raised code (platform::Raise).
#define cout zimbelo_forbidden__use_platform_TextScreenLine__not_cout
#define cerr zimbelo_forbidden__use_platform_Raise_with_a_reason__not_cerr
#define clog zimbelo_forbidden__use_platform_Raise_with_a_reason__not_clog
#define printf zimbelo_forbidden__use_platform_TextScreenLine__not_printf
#define fprintf zimbelo_forbidden__use_platform_TextScreenLine__not_fprintf
#define puts zimbelo_forbidden__use_platform_TextScreenLine__not_puts
#define fputs zimbelo_forbidden__use_platform_TextScreenLine__not_fputs
#define perror zimbelo_forbidden__use_platform_Raise_with_a_reason__not_perror
#define putchar zimbelo_forbidden__use_platform_TextScreenLine__not_putchar
#define cin zimbelo_forbidden__use_platform_WaitKey__not_cin
#define getchar zimbelo_forbidden__use_platform_WaitKey__not_getchar
// The C library's own names for its streams are macros already.
#undef stdin
#undef stdout
#undef stderr
#define stdin zimbelo_forbidden__use_platform_WaitKey__not_stdin
#define stdout zimbelo_forbidden__use_platform_TextScreenLine__not_stdout
#define stderr zimbelo_forbidden__use_platform_Raise_with_a_reason__not_stderr

// SDL belongs to the window front end (platform/sdl/): the page, keys and
// beep are platform::Page, ReadKeyNow, WaitKey, Beep, Pause. Its header,
// should it be reachable, declares nothing here.
#define SDL_h_
#define SDL_Init zimbelo_forbidden__use_the_platform_front_end__not_SDL_Init
#define SDL_Quit zimbelo_forbidden__use_the_platform_front_end__not_SDL_Quit
#define SDL_CreateWindow zimbelo_forbidden__use_platform_Page__not_SDL_CreateWindow
#define SDL_CreateRenderer zimbelo_forbidden__use_platform_Page__not_SDL_CreateRenderer
#define SDL_PollEvent zimbelo_forbidden__use_platform_ReadKeyNow__not_SDL_PollEvent
#define SDL_WaitEvent zimbelo_forbidden__use_platform_WaitKey__not_SDL_WaitEvent
#define SDL_WaitEventTimeout zimbelo_forbidden__use_platform_WaitKey__not_SDL_WaitEventTimeout
#define SDL_Event zimbelo_forbidden__use_platform_KeyPress__not_SDL_Event
#define SDL_Delay zimbelo_forbidden__use_platform_Pause__not_SDL_Delay
#define SDL_GetTicks zimbelo_forbidden__use_platform_Now__not_SDL_GetTicks
#define SDL_OpenAudioDevice zimbelo_forbidden__use_platform_Beep__not_SDL_OpenAudioDevice

#endif  // ZIMBELO_HOST_ACCESS
