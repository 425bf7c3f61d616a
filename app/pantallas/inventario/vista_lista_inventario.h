#pragma once
// The inventory's list page: the header with the section's actions, the filter bar, the samples notice, the
// count and order, and the row of the product table and side panel. It shows what the inventory screen gives it
// and tells, by its signals, what the person asked for.
#include "estado.h"
#include "modelos.h"
#include "pantallas/inventario/menu_descargas.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;
class QVariantAnimation;
class AvisoEjemplos;
class BarraConteo;
class BarraFiltros;
class ContenidoInventario;

class VistaListaInventario : public QWidget {
    Q_OBJECT
public:
    VistaListaInventario(EstadoApp& estado, bool admin, QWidget* padre = nullptr);
    // Made without its parts, to be built a part per call of construirPieza (a screen built between frames).
    struct PorPiezas {};
    VistaListaInventario(EstadoApp& estado, bool admin, PorPiezas, QWidget* padre = nullptr);
    // Builds the next part; false once the page is whole.
    bool construirPieza();
    BarraFiltros* barra() const { return _barra; }
    QPushButton* chipStockBajo() const { return _chipStockBajo; }
    QPushButton* chipInactivos() const { return _chipInactivos; }
    QPushButton* botonLimpiar() const { return _limpiar; }
    QPushButton* botonCargar() const { return _botonCargar; }
    QPushButton* botonDescargar() const { return _botonDescargar; }
    BarraConteo* barraConteo() const { return _barraConteo; }
    AvisoEjemplos* avisoEjemplos() const { return _avisoEjemplos; }
    ContenidoInventario* contenido() const { return _contenido; }
    // "Cargar Excel" says the file is being read, with a turning arc in place of its icon.
    void ponerLeyendo(bool leyendo);
    // The chips and "Limpiar filtros" as the filters stand.
    void ponerFiltros(qint64 stockBajo, bool soloStockBajo, bool incluirInactivos, bool filtros);
    // The samples notice, hidden when there are none.
    void ponerEjemplos(int ejemplos);

signals:
    void filtrosCambiados();
    void stockBajoElegido(bool solo);
    void inactivosElegido(bool incluir);
    void limpiarFiltros();
    void nuevo();
    void abrirCategorias();
    void abrirUnidades();
    void abrirCatalogo();
    void cargarExcel();
    void descargar(Descarga d);
    void borrarEjemplos();
    void ordenElegido(OrdenProductos orden);

private:
    void construirEncabezado(bool admin);
    QPushButton* construirCargar();
    QPushButton* construirDescargar();
    void construirFiltros(bool admin);
    void construirAviso();
    void construirConteo();
    void construirContenido();
    void dibujarBotonCargar(bool leyendo);

    EstadoApp& _estado;
    bool _admin = false;
    int _pieza = 0;
    QWidget* _hoja = nullptr;
    QVBoxLayout* _columna = nullptr;
    BarraFiltros* _barra = nullptr;
    QPushButton* _chipStockBajo = nullptr;
    QPushButton* _chipInactivos = nullptr;
    QPushButton* _limpiar = nullptr;
    QPushButton* _botonCargar = nullptr;
    QVariantAnimation* _giro = nullptr;
    bool _leyendo = false;
    QPushButton* _botonDescargar = nullptr;
    MenuDescargas* _menuDescargas = nullptr;
    BarraConteo* _barraConteo = nullptr;
    AvisoEjemplos* _avisoEjemplos = nullptr;
    ContenidoInventario* _contenido = nullptr;
};
