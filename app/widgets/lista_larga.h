#pragma once
// A vertical list of thousands of rows of one fixed height that builds only the rows in view. It pages with the
// keyboard, shows a wide scrollbar whenever there is something to scroll, scrolls the mouse wheel in animated
// steps of three rows and keeps the row under the pointer in place when the row height changes (zoom, text size).
#include "widgets/posicion_rueda.h"

#include <QPointer>
#include <algorithm>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QScrollBar;
class QWheelEvent;

class ListaLarga : public QWidget {
    Q_OBJECT
public:
    // alto: the row height in logical pixels at 100 % text size; armarFila(i) makes row i (0..cantidad-1).
    ListaLarga(int cantidad, double alto, std::function<QWidget*(int)> armarFila, QWidget* padre = nullptr);

    int cantidad() const { return _cantidad; }
    // A new row count; rows in view are built again.
    void ponerCantidad(int cantidad);
    // Builds the rows in view again (their data changed).
    void reconstruir();

    // Row height in window pixels: alto × max(1, text scale) at the current interface scale.
    double extension() const;
    double desplazamiento() const;
    double desplazamientoMaximo() const;
    // Sets the offset at once, clamped to the scrollable range.
    void saltarA(double offset);
    int altoVista() const;

    QScrollBar* barra() const { return _barra; }
    QWidget* vista() const { return _vista; }
    const ControlRueda& control() const { return _control; }
    PosicionRueda& posicion() { return *_posicion; }
    // The row widget of index i while it is built (in view), else nullptr.
    QWidget* fila(int i) const;
    // Indices of the rows built now, in order.
    QList<int> filasConstruidas() const;
    // Where the pointer last went down in the list (logical offset from its top, 0 before any press): the row
    // there is the one kept in place when the rows change height. A list built to replace another takes it over.
    double ultimoToque() const { return _ultimoToqueY; }
    void ponerUltimoToque(double y) { _ultimoToqueY = std::max(0.0, y); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    friend class PosicionRueda;
    void ajustar();
    void conservarLugar(double extension);
    void actualizarRango();
    void colocarFilas();
    void estiloBarra();
    void moverA(double offset);

    int _cantidad;
    double _alto;
    std::function<QWidget*(int)> _armarFila;
    QWidget* _vista;
    QScrollBar* _barra;
    ControlRueda _control;
    PosicionRueda* _posicion;
    std::optional<double> _ultimaExtension;
    double _ultimoToqueY = 0;
    double _offset = 0;  // window pixels; the scrollbar shows it rounded
    bool _moviendoBarra = false;
    std::map<int, QPointer<QWidget>> _filas;
};
