#pragma once
// A plain top-level Win32 window: registers its class, creates itself scaled by the monitor's DPI, follows the
// system's light or dark title bar, keeps one child window filling its client area and sends every message to a
// virtual handler.
#include <string>
#include <windows.h>

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden at `origin` with `size` (logical pixels); false when it cannot be created or
    // OnCreated refuses.
    bool Open(const std::wstring& title, const Point& origin, const Size& size);
    void Teardown();
    void SetContent(HWND content);
    void SetQuitWhenDestroyed(bool quitWhenDestroyed) { quitWhenDestroyed_ = quitWhenDestroyed; }
    bool ShowMaximized();
    RECT ClientArea();
    HWND window() const { return window_; }

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreated();
    virtual void OnTeardown();

private:
    friend class WindowClassRegistration;
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static Win32Window* FromHandle(HWND window);

    HWND window_ = nullptr;
    HWND content_ = nullptr;
    bool quitWhenDestroyed_ = false;
};

// Reads "AppsUseLightTheme" and sets the window's dark title bar to match; leaves it alone when unreadable.
void ApplyTitleBarTheme(HWND window);
