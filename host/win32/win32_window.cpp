/*
 * Runs the life of a top-level window. Open registers the class and creates the window,
 * WindowProcedure binds the handle to its object and passes later messages to the virtual
 * HandleMessage, and Teardown undoes it all. Subclasses join in through OnCreated and OnTeardown.
 * Destruction can start from the object or from Windows, and both paths meet in Teardown.
 */
#include "win32_window.h"

#include "instancia.h"
#include "motor_win32.h"
#include "resource.h"

#include <dwmapi.h>

namespace {

constexpr const wchar_t kWindowClassName[] = L"ZANDORI_RUNNER_WIN32_WINDOW";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kDarkModeAttribute = 20;

// Counts Win32Window objects, not open handles: a closed window whose object still exists keeps
// the class registered.
int liveWindowCount = 0;

}  // namespace

// Registers the window class once per process and unregisters it when the last window is gone.
class WindowClassRegistration {
public:
    static WindowClassRegistration& Instance() {
        static WindowClassRegistration registration;
        return registration;
    }

    const wchar_t* Register() {
        if (!registered_) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = Win32Window::WindowProcedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
            // With no background brush Windows does not erase the client area before the content
            // paints.
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = kWindowClassName;
            RegisterClassW(&windowClass);
            registered_ = true;
        }
        return kWindowClassName;
    }

    void Unregister() {
        UnregisterClassW(kWindowClassName, nullptr);
        registered_ = false;
    }

private:
    bool registered_ = false;
};

Win32Window::Win32Window() { ++liveWindowCount; }

Win32Window::~Win32Window() {
    // Lowered before Teardown so that the last object finds zero there and unregisters the class.
    --liveWindowCount;
    Teardown();
}

bool Win32Window::Open(const std::wstring& title, const Point& origin, const Size& size) {
    Teardown();
    const wchar_t* windowClass = WindowClassRegistration::Instance().Register();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const anfitrion::Rectangulo r =
        anfitrion::RectanguloEscalado(origin.x, origin.y, size.width, size.height, motor::DpiDeMonitor(monitor));

    // Passing `this` lets WM_NCCREATE set window_ before this call returns, so OnCreated can
    // already use it. Without WS_VISIBLE the window stays hidden until ShowMaximized.
    HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, r.x, r.y, r.ancho, r.alto,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return OnCreated();
}

void Win32Window::Teardown() {
    // Comes before DestroyWindow so a subclass can release its content while the parent still
    // exists.
    OnTeardown();
    if (window_) {
        // Sends WM_DESTROY before returning, and its handler calls Teardown again. The inner call
        // finds window_ null and destroys nothing, but OnTeardown runs twice, so overrides must
        // tolerate repetition.
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (liveWindowCount == 0)
        WindowClassRegistration::Instance().Unregister();
}

void Win32Window::SetContent(HWND content) {
    content_ = content;
    SetParent(content, window_);
    const RECT frame = ClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content_);
}

// ShowWindow reports whether the window was visible before, not success, so the first show gives
// false.
bool Win32Window::ShowMaximized() { return ShowWindow(window_, SW_SHOWMAXIMIZED); }

RECT Win32Window::ClientArea() {
    RECT frame{};
    GetClientRect(window_, &frame);
    return frame;
}

bool Win32Window::OnCreated() { return true; }

void Win32Window::OnTeardown() {}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // Looked up at run time: systems before Windows 10 1607 do not have it.
        using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
        if (HMODULE user32 = LoadLibraryW(L"User32.dll")) {
            auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
                reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
            if (enable)
                enable(window);
            FreeLibrary(user32);
        }
        // WM_NCCREATE then falls through to DefWindowProcW, whose result lets creation continue.
        // Messages that arrive earlier have no object yet and take the same default path.
        static_cast<Win32Window*>(create->lpCreateParams)->window_ = window;
    } else if (Win32Window* that = FromHandle(window)) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Win32Window* Win32Window::FromHandle(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // Cleared first so that Teardown does not destroy a window already being destroyed.
        window_ = nullptr;
        Teardown();
        if (quitWhenDestroyed_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        auto* suggested = reinterpret_cast<RECT*>(lparam);
        // Windows supplies a rectangle already suited to the new DPI; it is applied as given,
        // without changing stacking order or activation.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // Sizes can arrive during creation, before SetContent has supplied a child.
        if (content_) {
            const RECT frame = ClientArea();
            MoveWindow(content_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    // Hands keyboard focus to the child, since the frame would otherwise keep it.
    case WM_ACTIVATE:
        if (content_)
            SetFocus(content_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window_);
        return 0;
    default:
        return DefWindowProcW(window_, message, wparam, lparam);
    }
}

void ApplyTitleBarTheme(HWND window) {
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS read =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (read != ERROR_SUCCESS)
        return;
    // A stored 0 means dark, so it gives TRUE; 1 or another value gives FALSE.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDarkModeAttribute, &dark, sizeof(dark));
}
