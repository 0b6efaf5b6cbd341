#pragma once

#include <string>
#include <vector>

// Gives a process that was started under a debugger a console of its own.
void OpenDebugConsole();

// The program's command-line arguments after the program path, as UTF-8.
std::vector<std::string> CommandLineArgumentsUtf8();

// UTF-16 to UTF-8; nullptr and text that cannot be converted give "". Cut at 32767 units.
std::string ToUtf8(const wchar_t* utf16);

// The folder that holds this executable, without a trailing separator ("" when unknown).
std::wstring ExecutableFolder();
