#pragma once
// The preview of an analysed product spreadsheet: what each row will do before anything is written, with the
// actions to apply all rows, only the good ones, pick another file or drop the import.
#include "excel/importar.h"
#include "pantallas/inventario/cambio_importacion.h"
#include "pantallas/inventario/fila_vista.h"
#include "pantallas/inventario/tabla_importacion.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class BotonPrincipal;

class VistaImportacion : public QWidget {
    Q_OBJECT
public:
    enum class Filtro { todas, errores, nuevos, actualizar };

    VistaImportacion(QString archivo, ResultadoImportacion resultado, std::function<void()> alAplicar,
                     std::function<void()> alAplicarBuenas, std::function<void()> alOtroArchivo,
                     std::function<void()> alCancelar, bool leyendo, QWidget* padre = nullptr);

    const QString archivo;
    const ResultadoImportacion resultado;

    void ponerLeyendo(bool leyendo);
    bool leyendo() const { return _leyendo; }
    Filtro filtro() const { return _filtro; }
    void ponerFiltro(Filtro f);
    // The status notices (file errors, row errors or "ready"), as shown.
    QStringList estado() const;
    // Texts of the filter chips, in order.
    QStringList chips() const;
    Tabla* tabla() const { return _tabla; }
    QPushButton* botonOtro() const { return _otro; }
    QPushButton* botonBuenas() const { return _buenas; }
    BotonPrincipal* botonAplicar() const { return _aplicar; }
    QPushButton* botonCancelar() const { return _cancelar; }

private:
    // One builder per part of the preview, from top to bottom.
    QWidget* _construirEncabezado();
    void _ponerAvisos(QVBoxLayout* columna);
    void _ponerEstado(QVBoxLayout* columna);
    void _ponerTabla(QVBoxLayout* columna);
    void mostrarFiltro();
    QWidget* _chip(Filtro f, const QString& nombre, int cantidad);

    std::function<void()> _alAplicar, _alAplicarBuenas, _alOtroArchivo, _alCancelar;
    bool _leyendo;
    Filtro _filtro = Filtro::todas;
    QPushButton* _cancelar = nullptr;
    QPushButton* _otro = nullptr;
    QPushButton* _buenas = nullptr;
    BotonPrincipal* _aplicar = nullptr;
    QList<QPushButton*> _chips;
    QWidget* _zonaTabla = nullptr;
    Tabla* _tabla = nullptr;
    QStringList _textosEstado;
};
