#pragma once
// The whole-interface scale: the window size and the user's zoom give the one scale every length goes
// through (escala.h). Everything the window shows (screens and dialogs alike) lives inside it.
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>

class AjustePantalla : public QWidget {
    Q_OBJECT
public:
    // alCambiarZoom takes a step -1, +1 or 0 (back to 1.0); the application state stores the zoom and
    // hands the new value back through ponerZoom.
    AjustePantalla(QWidget* hijo, double zoom, std::function<void(int)> alCambiarZoom, QWidget* padre = nullptr);
    ~AjustePantalla() override;

    // The scale for an available area of tamano logical pixels, a system text scale a and a zoom.
    static double escalaPara(QSizeF tamano, double a, double zoom);

    void ponerZoom(double zoom);
    double zoom() const { return _zoom; }
    // The system's text scale (the platform's text scaling applied to 100, divided by 100).
    void ponerEscalaTexto(double a);
    QWidget* hijo() const { return _hijo; }
    // Width and height of the virtual screen (window size / scale), what breakpoints compare.
    QSizeF tamanoLogico() const;
    // The logical width of the screen that holds w.
    static double anchoLogico(const QWidget* w);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void recalcular();
    QPointer<QWidget> _hijo;
    double _zoom;
    double _a = 1.0;
    std::function<void(int)> _alCambiarZoom;
};
