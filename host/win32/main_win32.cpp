// The host program on Windows: one copy per executable path and logon session, COM for the interface thread,
// the engine window with the app library from "data" beside the program, and the message loop.
#include "engine_window.h"
#include "instancia.h"
#include "motor_win32.h"

#include <cstdio>
#include <cwchar>
#include <iostream>
#include <objbase.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr const wchar_t kWindowClassName[] = L"ZANDORI_RUNNER_WIN32_WINDOW";

struct InstanceSearch {
    std::wstring ownPath;
    HWND found = nullptr;
};

std::u16string ToU16(const wchar_t* text, std::size_t length) { return std::u16string(text, text + length); }

}  // namespace

// The full image path of a process, lower-cased with the system's case mapping; "" when it cannot be read.
std::wstring LowercaseImagePath(HANDLE process) {
    std::vector<wchar_t> buffer(32768);
    DWORD length = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameW(process, 0, buffer.data(), &length))
        return {};
    CharLowerBuffW(buffer.data(), length);
    return std::wstring(buffer.data(), length);
}

BOOL CALLBACK FindInstanceWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<InstanceSearch*>(parameter);
    wchar_t className[64] = {};
    if (GetClassNameW(window, className, 64) == 0 || std::wcscmp(className, kWindowClassName) != 0)
        return TRUE;
    if (!IsWindowVisible(window))
        return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return TRUE;
    const bool same = LowercaseImagePath(process) == search->ownPath;
    CloseHandle(process);
    if (!same)
        return TRUE;
    search->found = window;
    return FALSE;
}

bool ActivateRunningInstance() {
    InstanceSearch search;
    search.ownPath = LowercaseImagePath(GetCurrentProcess());
    const std::string name = anfitrion::MutexName(ToU16(search.ownPath.data(), search.ownPath.size()));
    const std::wstring wideName(name.begin(), name.end());
    // Never closed: the name exists exactly as long as this copy runs.
    CreateMutexW(nullptr, FALSE, wideName.c_str());
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    for (int attempt = 0; attempt < anfitrion::kIntentosActivar; ++attempt) {
        search.found = nullptr;
        EnumWindows(FindInstanceWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            if (IsIconic(search.found))
                ShowWindow(search.found, SW_RESTORE);
            SetForegroundWindow(search.found);
            return true;
        }
        Sleep(anfitrion::kPausaActivarMs);
    }
    // The first copy may not have shown its window yet, or may be closing: start after all.
    return false;
}

std::string WideToUtf8(const wchar_t* text) {
    if (!text)
        return {};
    const std::u16string units = ToU16(text, std::wcslen(text));
    return anfitrion::WideToUtf8(units.c_str());
}

std::vector<std::string> CommandLineArgumentsUtf8() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    LocalFree(argv);
    return arguments;
}

void OpenDebugConsole() {
    if (!AllocConsole())
        return;
    FILE* unused = nullptr;
    freopen_s(&unused, "CONOUT$", "w", stdout);
    freopen_s(&unused, "CONOUT$", "w", stderr);
    // The C++ streams follow the reopened C streams.
    std::ios::sync_with_stdio();
    motor::ResincronizarSalidas();
}

namespace {
std::filesystem::path ProgramFolder() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
}
}  // namespace

int APIENTRY wWinMain(_In_ HINSTANCE, _In_opt_ HINSTANCE, _In_ wchar_t*, _In_ int) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();

    if (ActivateRunningInstance())
        return EXIT_SUCCESS;

    // The result is not examined: without COM only the system dialogs degrade.
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    anfitrion::EngineProject project = anfitrion::ProyectoEn(ProgramFolder());
    project.argumentos = CommandLineArgumentsUtf8();

    auto window = std::make_unique<EngineWindow>(project);
    const Win32Window::Point origin{anfitrion::kOrigenX, anfitrion::kOrigenY};
    const Win32Window::Size size{anfitrion::kAncho, anfitrion::kAlto};
    if (!window->Open(L"Tarvo POS", origin, size)) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->SetQuitWhenDestroyed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
