#pragma once
// The top bar's zoom control: smaller, the current step as a percentage (back to normal), larger.
#include <QWidget>

class QToolButton;
class BotonPorcentaje;

class ControlZoom : public QWidget {
    Q_OBJECT
public:
    // The zoom steps of the application state.
    static constexpr double minimo = 0.8, maximo = 1.6;

    explicit ControlZoom(bool oscuro, double zoom = 1.0, QWidget* padre = nullptr);
    // The application state's zoom changed.
    void ponerZoom(double zoom);
    double zoom() const { return _zoom; }
    QToolButton* achicar() const { return _achicar; }
    QToolButton* agrandar() const { return _agrandar; }
    QWidget* porcentaje() const;
    QString textoPorcentaje() const;

signals:
    // Asks the application state to move the zoom: -1, +1, or 0 (back to 1.0).
    void cambiarZoom(int paso);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refrescar();
    bool _oscuro;
    double _zoom;
    QToolButton* _achicar;
    QToolButton* _agrandar;
    BotonPorcentaje* _porcentaje;
};
