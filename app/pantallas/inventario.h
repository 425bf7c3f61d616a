#pragma once
// The inventory section: the product list with its filters, order and side panel (editor for an administrator,
// read-only card for anyone else), the shop catalogue view, the spreadsheet downloads and the import preview.
#include "estado.h"
#include "excel/importar.h"
#include "modelos.h"
#include "pantallas/importacion.h"
#include "pantallas/vista_catalogo.h"

#include <QCoroTask>
#include <QPointer>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QPainter;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedLayout;
class QVBoxLayout;
class QHBoxLayout;
class QVariantAnimation;
class ListaProductos;
class ListaLarga;
class Panel;
class IconoProducto;

namespace inventario {
// "1 producto", "2.500 productos": the count with "." every three digits and the word for it.
QString plural(qint64 n, const QString& singular, const QString& plural);
// The look of a toggle chip (filters of the inventory, the import preview).
void estiloChip(QPushButton* chip);
// How many lines (1..maximo) texto takes at width ancho.
int lineas(const QString& texto, const QFont& f, double ancho, int maximo);
// Draws texto in r on at most `lineas` lines, the last one cut with an ellipsis when the rest does not fit;
// vertically centred in r.
void dibujarLineas(QPainter& p, const QRectF& r, const QString& texto, const QFont& f, int lineas,
                    Qt::Alignment horizontal);
}  // namespace inventario

// The spreadsheets the inventory hands out.
enum class Descarga { misProductos, catalogo, plantilla };
QString textoDescarga(Descarga d);

// The stock of a row: the quantity, with an icon and a colour when it is out or low.
class CeldaStock : public QWidget {
    Q_OBJECT
public:
    enum class Estado { sinStock, stockBajo, suficiente };
    explicit CeldaStock(QWidget* padre = nullptr);
    void poner(const Producto& p);
    Estado estado() const { return _estado; }
    QString texto() const { return _texto; }
    static Estado estadoDe(const Producto& p);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Estado _estado = Estado::suficiente;
    QString _texto;
};

// One row of the product table.
class FilaProducto : public QWidget {
    Q_OBJECT
public:
    FilaProducto(std::optional<Producto> producto, bool compacto, std::function<bool(const QString&)> seleccionado,
                  std::function<void(const QString&)> accion, QWidget* padre = nullptr);
    const std::optional<Producto>& producto() const { return _producto; }
    bool compacto() const { return _compacto; }
    // The grey line under the name ("Desactivado · Por kilo · Frutas"), empty when none is drawn.
    QString lineaBajoNombre() const;
    QString textoCodigo() const;
    CeldaStock* stock() const { return _stock; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    QRectF rectCategoria() const;
    void pintar(QPainter& p, bool elegido) const;
    // What the row's image was drawn for.
    struct ClaveImagen {
        QSize tamano;
        qreal dpr = 0;
        bool elegido = false;
        QRgb suave = 0;
        double escala = 0, texto = 0;
        bool operator==(const ClaveImagen&) const = default;
    };
    QPixmap _imagen;
    ClaveImagen _claveImagen;
    std::optional<Producto> _producto;
    bool _compacto;
    std::function<bool(const QString&)> _seleccionado;
    std::function<void(const QString&)> _accion;
    IconoProducto* _icono = nullptr;
    CeldaStock* _stock = nullptr;
};

// The product table: a header row over a long list with one row per product of a ListaProductos.
class TablaProductos : public QWidget {
    Q_OBJECT
public:
    TablaProductos(std::shared_ptr<ListaProductos> productos, std::optional<QString> seleccionado,
                    std::function<void(const QString&)> accion, QWidget* padre = nullptr);
    // Same table, rows read again from another list of the same query (stored data changed).
    void ponerProductos(std::shared_ptr<ListaProductos> productos);
    void ponerSeleccionado(std::optional<QString> id);
    bool compacto() const { return _compacto; }
    ListaLarga* lista() const { return _lista; }
    // The narrowest width (logical pixels) at which a compact row still shows the product's name beside the
    // columns of fixed width.
    static double anchoMinimo();
    QString clave;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void construirLista();
    std::shared_ptr<ListaProductos> _productos;
    std::optional<QString> _seleccionado;
    std::function<void(const QString&)> _accion;
    bool _compacto = false;
    QWidget* _cabecera = nullptr;
    ListaLarga* _lista = nullptr;
};

// The notice about the sample products, with its button to remove them.
class AvisoEjemplos : public QWidget {
    Q_OBJECT
public:
    explicit AvisoEjemplos(std::function<void()> alBorrar, QWidget* padre = nullptr);
    void ponerCantidad(int n);
    QString texto() const;
    QPushButton* boton() const { return _boton; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* _texto;
    QPushButton* _boton;
};

class PantallaInventario : public QWidget {
    Q_OBJECT
public:
    explicit PantallaInventario(EstadoApp& estado, QWidget* padre = nullptr);
    ~PantallaInventario() override;

    struct Importacion {
        QString archivo;
        ResultadoImportacion resultado;
    };

    // --- operations ---
    QCoro::Task<bool> _puedeDescartar();
    QCoro::Task<void> _seleccionar(QString id);
    QCoro::Task<void> _nuevo();
    QCoro::Task<void> _cerrarPanel();
    QCoro::Task<void> _cambiarPanel(std::optional<QString> id, bool creando);
    void _guardado(const Producto& producto);
    void _eliminado(const Producto& producto);
    void _limpiarFiltros();
    QCoro::Task<void> _abrirCatalogo();
    QCoro::Task<void> _abrirCategorias();
    QCoro::Task<void> _abrirUnidades();
    QCoro::Task<void> _abrirLista(std::function<QWidget*(QWidget* contexto, EstadoApp&)> construir);
    QCoro::Task<void> _borrarEjemplos();
    void _descargar(Descarga d);
    QCoro::Task<void> _guardarExcel(QString nombre, std::function<QCoro::Task<QByteArray>()> tarea, QString palabra);
    QCoro::Task<void> _elegirExcel();
    QCoro::Task<void> _aplicarImportacion(bool soloBuenas = false);
    void _cambiarOrden(OrdenProductos orden);

    // --- what is shown (tests) ---
    QLineEdit* busqueda() const { return _busqueda; }
    QComboBox* comboCategoria() const { return _combo; }
    QPushButton* chipStockBajo() const { return _chipStockBajo; }
    QPushButton* chipInactivos() const { return _chipInactivos; }
    QPushButton* botonLimpiar() const { return _limpiar; }
    QPushButton* botonOrden() const { return _botonOrden; }
    QPushButton* botonCargar() const { return _botonCargar; }
    QPushButton* botonDescargar() const { return _botonDescargar; }
    QMenu* menuOrden() const { return _menuOrden; }
    QLabel* conteo() const { return _conteo; }
    TablaProductos* tabla() const { return _tabla; }
    AvisoEjemplos* avisoEjemplos() const { return _avisoEjemplos; }
    QWidget* vacio() const { return _vacio; }
    QWidget* panelLateral() const { return _panelLateral; }
    // The view now shown in place of the list, if it is that one.
    VistaImportacion* vistaImportacion() const {
        return _vistaModo && _vistaModo == _vistaImportacion ? _vistaImportacion.data() : nullptr;
    }
    VistaCatalogo* vistaCatalogo() const {
        return _vistaModo && _vistaModo == _vistaCatalogo ? _vistaCatalogo.data() : nullptr;
    }
    const std::optional<Importacion>& importacion() const { return _importacion; }
    bool leyendo() const { return _leyendo; }
    const std::optional<QString>& seleccionado() const { return _seleccionado; }
    bool creando() const { return _creando; }
    bool cambios() const { return _cambios; }
    void ponerCambios(bool c) { _cambios = c; }
    const std::optional<QString>& claveConsulta() const { return _clave; }
    int consultas() const { return _consultas; }

    // Runs the coalesced refresh now (tests).
    void refrescarAhora() { refrescar(); }

private:
    void refrescar();
    void construirLista();
    void refrescarLista();
    void consultar(const QString& clave, OrdenProductos orden);
    std::optional<QString> categoriaEfectiva() const;
    bool filtrosActivos() const;
    bool esAdmin() const;
    void ponerModo(QWidget* w);
    void actualizarCombo();
    void actualizarVacio(bool admin, bool filtros);
    void actualizarPanel(bool admin);
    void ajustarPanelLateral();
    void actualizarBotonCargar();

    EstadoApp& _estado;
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);

    // State of the screen.
    std::optional<QString> _filtroCategoria;
    bool _soloStockBajo = false;
    bool _incluirInactivos = false;
    std::optional<QString> _seleccionado;
    bool _creando = false;
    int _nuevos = 0;
    bool _cambios = false;
    int _recargas = 0;
    std::optional<QString> _clave;
    QStringList _categorias;
    qint64 _stockBajo = 0;
    std::shared_ptr<ListaProductos> _productos;
    std::optional<Importacion> _importacion;
    int _generacionImportacion = 0;
    bool _leyendo = false;
    bool _enCatalogo = false;
    int _consultas = 0;

    // Widgets.
    QStackedLayout* _pila = nullptr;
    QWidget* _vistaLista = nullptr;
    QPointer<QWidget> _vistaModo;
    QPointer<VistaImportacion> _vistaImportacion;
    int _generacionVista = -1;
    QPointer<VistaCatalogo> _vistaCatalogo;
    QLineEdit* _busqueda = nullptr;
    QAction* _borrarBusqueda = nullptr;
    QComboBox* _combo = nullptr;
    QStringList _comboCategorias;
    std::optional<QString> _comboValor;
    bool _comboHecho = false;
    QPushButton* _chipStockBajo = nullptr;
    QPushButton* _chipInactivos = nullptr;
    QPushButton* _limpiar = nullptr;
    QPushButton* _botonCargar = nullptr;
    QPushButton* _botonDescargar = nullptr;
    QVariantAnimation* _giro = nullptr;
    QMenu* _menuOrden = nullptr;
    QMenu* _menuDescargas = nullptr;
    QPushButton* _botonOrden = nullptr;
    QLabel* _conteo = nullptr;
    AvisoEjemplos* _avisoEjemplos = nullptr;
    QHBoxLayout* _filaContenido = nullptr;
    Panel* _panelTabla = nullptr;
    QVBoxLayout* _zonaTabla = nullptr;
    QPointer<TablaProductos> _tabla;
    QPointer<QWidget> _vacio;
    QString _claveVacio;
    QPointer<QWidget> _panelLateral;
    QString _clavePanel;
};
