#pragma once
// The small visual parts and dialog routines every screen uses, so notices, buttons, cards, headers, messages,
// confirmations and waits look and behave the same everywhere. None of them reads the database.
#include "widgets/cifras.h"
#include "widgets/iconos.h"

#include <QCoroTask>
#include <QDateTime>
#include <QEasingCurve>
#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <QVariantAnimation>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QLabel;
class QScrollArea;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;
class QHBoxLayout;
class QGraphicsOpacityEffect;
struct Producto;

// Every animation takes its duration from here, so reduced motion turns all of them off at once.
class Movimiento {
public:
    Movimiento() = delete;
    // Zero when animations are off (TARVO_SIN_ANIMACIONES=1 or forced), else ms unchanged.
    static int duracion(const QWidget* contexto, int ms);
    static bool reducido(const QWidget* contexto);
    // Tests and screenshots: force reduced motion on or off; nullopt goes back to the environment.
    static void forzarReducido(std::optional<bool> valor);
    // The entry curve cubic (0.16, 1.0, 0.3, 1.0).
    static QEasingCurve curvaEntrada();
};

// A row (or rows) of widgets that wraps to the next line when the width runs out. With repartir, a line's
// free width goes between its items (space between); items are centred across their line.
class DisposicionFluida : public QLayout {
public:
    DisposicionFluida(double espacioH, double espacioV, bool repartir, QWidget* padre = nullptr);
    ~DisposicionFluida() override;
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int i) const override;
    QLayoutItem* takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& r) override;

private:
    int disponer(const QRect& r, bool aplicar) const;
    QList<QLayoutItem*> _items;
    double _h, _v;
    bool _repartir;
};

enum class TipoAviso { info, alerta, error, ok };

struct EstiloAviso {
    QColor frente;
    QColor fondo;
    Icono icono;
};
EstiloAviso estiloAviso(TipoAviso tipo);

class Aviso : public QFrame {
    Q_OBJECT
public:
    Aviso(const QString& texto, TipoAviso tipo, QWidget* accion = nullptr, QWidget* padre = nullptr);
    QString texto() const;
    TipoAviso tipo() const { return _tipo; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TipoAviso _tipo;
    QLabel* _texto;
};

// The main filled button in the brand colour.
class BotonPrincipal : public QPushButton {
    Q_OBJECT
public:
    BotonPrincipal(const QString& texto, std::function<void()> alPresionar, QWidget* padre = nullptr);
    void ponerAlPresionar(std::function<void()> alPresionar);  // an empty one disables the button
    void ponerTexto(const QString& texto);
    void ponerCargando(bool cargando);
    void ponerIcono(std::optional<Icono> icono);
    void ponerGrande(bool grande);
    void ponerAnchoCompleto(bool ancho);
    void ponerAutofocus(bool autofocus);
    bool cargando() const { return _cargando; }
    bool presionado() const { return _presionado; }
    double escalaPresion() const { return _escala; }
    QString texto() const { return _texto; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void showEvent(QShowEvent*) override;
    bool event(QEvent* e) override;

private:
    void ponerPresionado(bool p);
    void aplicarMedidas();
    QString _texto;
    std::function<void()> _alPresionar;
    std::optional<Icono> _icono;
    bool _grande = false, _cargando = false, _autofocus = false, _anchoCompleto = false;
    bool _presionado = false, _yaMostrado = false;
    double _escala = 1.0;
    QVariantAnimation _animEscala;
    QVariantAnimation _giro;  // busy indicator
};

// A white card with rounded corners and a thin border.
class Panel : public QFrame {
    Q_OBJECT
public:
    Panel(QWidget* hijo, QMarginsF relleno, QWidget* padre = nullptr);
    Panel(QWidget* hijo, double relleno, QWidget* padre = nullptr);
    QWidget* hijo() const { return _hijo; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* _hijo;
    QMarginsF _relleno;
};

// The page header of a screen: title, subtitle and actions that drop below the title when space runs out.
class Encabezado : public QWidget {
    Q_OBJECT
public:
    Encabezado(const QString& titulo, const QString& subtitulo, const QList<QWidget*>& acciones,
               QWidget* padre = nullptr);
    QLabel* titulo() const { return _titulo; }
    QLabel* subtitulo() const { return _subtitulo; }

private:
    QLabel* _titulo;
    QLabel* _subtitulo;
};

class EstadoVacio : public QWidget {
    Q_OBJECT
public:
    EstadoVacio(Icono icono, const QString& titulo, std::optional<QString> detalle = std::nullopt,
                QWidget* accion = nullptr, QWidget* padre = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void anchoDetalle();
    QLabel* _detalle = nullptr;
    QScrollArea* _desplazable = nullptr;
};

// A label over a value in figures of equal width.
class Dato : public QWidget {
    Q_OBJECT
public:
    Dato(const QString& etiqueta, const QString& valor, bool grande = false, QWidget* padre = nullptr);
    void ponerValor(const QString& valor);
    TextoCifras* valor() const { return _valor; }

private:
    TextoCifras* _valor;
};

// A row "label ........ value". A row too narrow for both puts the value under the label (a prefix stays beside
// them), so that a large amount never cuts its label.
class FilaValor : public QWidget {
    Q_OBJECT
public:
    FilaValor(const QString& etiqueta, const QString& valor, bool fuerte = false,
              std::optional<QColor> color = std::nullopt, std::optional<QString> prefijo = std::nullopt,
              QWidget* padre = nullptr);
    void ponerValor(const QString& valor);
    TextoCifras* valor() const { return _valor; }
    TextoCifras* etiqueta() const { return _etiqueta; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void _acomodar();
    TextoCifras* _etiqueta;
    TextoCifras* _valor;
    bool _conPrefijo = false;
};

// A status pill.
class Etiqueta : public QWidget {
    Q_OBJECT
public:
    Etiqueta(const QString& texto, QColor color, QColor fondo, Icono icono, QWidget* padre = nullptr);
    static Etiqueta* neutra(QWidget* padre = nullptr);
    static Etiqueta* alerta(const QString& texto, QWidget* padre = nullptr);
    static Etiqueta* error(QWidget* padre = nullptr);
    static Etiqueta* info(QWidget* padre = nullptr);
    static Etiqueta* ok(QWidget* padre = nullptr);
    QString texto() const { return _texto; }
    QColor color() const { return _color; }
    QColor fondo() const { return _fondo; }
    Icono icono() const { return _icono; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _texto;
    QColor _color, _fondo;
    Icono _icono;
};

// The transient message bar at the bottom of a window; one at a time.
class AreaMensajes : public QWidget {
    Q_OBJECT
public:
    // The message area of the window that holds contexto (created on first use).
    static AreaMensajes* de(QWidget* contexto);
    explicit AreaMensajes(QWidget* ventana);
    void mostrar(const QString& texto, bool error);
    // What is shown now (empty when nothing is).
    QString textoActual() const;
    bool esError() const { return _error; }
    // How long the message now shown stays, in ms (0 when none is shown).
    int duracionMs() const;

    // A message as it was shown, kept after the bar hides it.
    struct Mostrado {
        QString texto;
        bool error = false;
    };
    // How many messages this area has shown so far; the number of the next one.
    qint64 cuenta() const { return _cuenta; }
    // Message number n (counted from 0), while it is among the newest kept; what was shown since an action is
    // read from here rather than from the bar, which hides itself on a timer.
    std::optional<Mostrado> mostrado(qint64 n) const;
    static constexpr int guardados = 64;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void ocultar();
    void recolocar();
    QPointer<QWidget> _barra;
    QLabel* _etiqueta = nullptr;
    QTimer _tiempo;
    bool _error = false;
    QList<Mostrado> _recientes;  // the newest messages, oldest first
    qint64 _cuenta = 0;
};

// A one-shot value an awaiting coroutine resumes on, on the next event-loop turn (never inside the code that
// fulfils it, which may be a widget being destroyed).
template <typename T> class Promesa {
    struct Estado {
        std::optional<T> valor;
        std::coroutine_handle<> espera;
    };
    std::shared_ptr<Estado> _e = std::make_shared<Estado>();

public:
    void cumplir(T v) {
        if (_e->valor)
            return;
        _e->valor = std::move(v);
        if (auto h = std::exchange(_e->espera, {}))
            QTimer::singleShot(0, [h] { h.resume(); });
    }
    bool cumplida() const { return _e->valor.has_value(); }
    bool await_ready() const noexcept { return _e->valor.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { _e->espera = h; }
    T await_resume() { return *_e->valor; }
};

// The one dialog of the program: a card over a scrim that covers the window, opened with open() and
// awaited with resultado(). It closes once; a dialog destroyed unclosed yields 0.
class Dialogo : public QWidget {
    Q_OBJECT
public:
    // cerrableFuera: a click outside the card or Escape closes it with 0.
    Dialogo(QWidget* contexto, const QString& titulo, bool cerrableFuera, double ancho);
    ~Dialogo() override;
    QVBoxLayout* cuerpo() const { return _cuerpo; }
    QHBoxLayout* acciones() const { return _acciones; }
    QWidget* tarjeta() const { return _tarjeta; }
    QString titulo() const;
    void ponerPredeterminado(QPushButton* b) { _predeterminado = b; }
    // A question to be read: an Enter that comes right after the key that opened it (a bounce, a second
    // press by reflex) or a held-down Enter does not answer it.
    void ponerPregunta() { _pregunta = true; }
    QPushButton* predeterminado() const { return _predeterminado; }
    // The field that holds the cursor when the dialog opens (before the default button).
    void ponerFocoInicial(QWidget* w) { _focoInicial = w; }
    void open();
    void cerrar(int resultado);
    Promesa<int> resultado() const { return _promesa; }
    // The dialogs now open over the window of contexto, oldest first.
    static QList<Dialogo*> abiertos(QWidget* contexto);

signals:
    void cerrado(int resultado);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool siguiente) override;

private:
    void recolocar();
    QWidget* _tarjeta;
    QLabel* _titulo;
    QVBoxLayout* _cuerpo;
    QHBoxLayout* _acciones;
    QPointer<QPushButton> _predeterminado;
    QPointer<QWidget> _focoInicial;
    QPointer<QWidget> _focoAnterior;
    bool _cerrableFuera;
    bool _pregunta = false;
    quint64 _teclaApertura = 0;  // time stamp of the latest key when it opened
    bool _cerrado = false;
    bool _recolocando = false;
    double _ancho;
    Promesa<int> _promesa;
};

// Whether the keyboard put the focus where it is: a focus ring belongs only there, never where a click or the
// program moved it (a focused widget that goes away hands the focus on, and a click must not light that up).
namespace foco {
// Starts watching keys and clicks for the whole application (once; also done on first use).
void vigilar();
bool deTeclado(const QWidget* w);
}  // namespace foco

// Progress of a task shown by conEspera: a fraction from 0 to 1, or none.
class Progreso : public QObject {
    Q_OBJECT
public:
    std::optional<double> valor() const { return _valor; }
    void poner(std::optional<double> fraccion);

signals:
    void cambio();

private:
    std::optional<double> _valor;
};

class DialogoEspera : public Dialogo {
    Q_OBJECT
public:
    DialogoEspera(QWidget* contexto, const QString& titulo, Progreso* progreso);
    QString textoLinea() const;
    QProgressBar* barra() const { return _barra; }

private:
    void refrescar();
    Progreso* _progreso;
    QProgressBar* _barra;
    QLabel* _linea;
};

namespace comunes {
void mostrarMensaje(QWidget* contexto, const QString& texto, bool error = false);
void mostrarMensajeEn(QWidget* area, const QString& texto, bool error = false);

// A screen just shown keeps the focus it gave to its own field; only when nothing inside it holds the focus
// does the screen itself take it, so that keys reach it. A dialog open over the window keeps the keyboard.
void enfocarPantalla(QWidget* pantalla);

// Yes (true) or no. cancelar absent: a one-button notice. peligroso: the yes button is red and never the
// default. enfocarCancelar: the question opens with the focus on the cancel button (a question about money,
// where an Enter must not say yes).
QCoro::Task<bool> confirmar(QWidget* contexto, QString accion, QString texto, QString titulo,
                            std::optional<QString> cancelar = QStringLiteral("Cancelar"), bool peligroso = false,
                            bool enfocarCancelar = false);

// The line under the wait dialog's bar.
QString textoEspera(std::optional<double> fraccion);

// A wrapping plain text of at most `lineas` lines: what does not fit ends the last line with an ellipsis.
QLabel* textoAcotado(const QString& texto, int lineas, QWidget* padre = nullptr);
// A one-pixel dividing line in the divider colour.
QFrame* divisor(QWidget* padre);
// Takes every item out of the layout, nested layouts included; their widgets are hidden and deleted later, so a
// widget whose own signal is being handled survives until it returns.
void vaciarCapa(QLayout* capa);

namespace detalle {
QPointer<DialogoEspera> abrirEspera(QWidget* contexto, const QString& titulo, Progreso* progreso);
void quitarEspera(QPointer<DialogoEspera>& d);
}  // namespace detalle

// Runs tarea(progreso) under a wait dialog that nothing can close, and returns its result. The dialog is gone
// when this returns or throws; a failure of the task reaches the caller unchanged.
template <typename F>
auto conEspera(QWidget* contexto, QString titulo, F tarea) -> std::invoke_result_t<F, Progreso&> {
    using R = typename std::invoke_result_t<F, Progreso&>::value_type;
    auto progreso = std::make_unique<Progreso>();
    QPointer<DialogoEspera> d = detalle::abrirEspera(contexto, titulo, progreso.get());
    try {
        if constexpr (std::is_void_v<R>) {
            co_await tarea(*progreso);
            detalle::quitarEspera(d);
        } else {
            R r = co_await tarea(*progreso);
            detalle::quitarEspera(d);
            co_return r;
        }
    } catch (...) {
        detalle::quitarEspera(d);
        throw;
    }
}

// "Stock: 1,5 kg", or "Sin stock" when the stock is 0 or below.
QString textoStock(const Producto& producto);
// Long date, ", " and time of day in Chile of a backup copy's time (its CopiaRespaldo::fecha).
QString fechaCopia(const QDateTime& fecha);
}  // namespace comunes

// The input filter of CampoPesos: digits grouped with "." as the user types.
class FormatoMiles : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // The text shown after an edit that produced nuevo (the caret then goes to its end).
    static QString formatEditUpdate(const QString& anterior, const QString& nuevo);
    State validate(QString& texto, int& posicion) const override;
};

// The one field in which a peso amount is typed.
class CampoPesos : public QWidget {
    Q_OBJECT
public:
    CampoPesos(const QString& etiqueta, bool grande = false, QWidget* padre = nullptr);
    QLineEdit* entrada() const { return _entrada; }
    QString texto() const;
    void ponerTexto(const QString& texto);
    std::optional<qint64> valor() const;
    void ponerAyuda(std::optional<QString> ayuda);
    void ponerError(std::optional<QString> error);
    QString error() const;
    std::function<void(std::optional<qint64>)> alCambiar;
    std::function<void()> alEnviar;

private:
    QLineEdit* _entrada;
    QLabel* _etiqueta;
    QLabel* _ayuda;
    QLabel* _error;
};

// The one PIN field: up to 6 digits, obscured.
class CampoPin : public QWidget {
    Q_OBJECT
public:
    CampoPin(const QString& etiqueta, bool autofocus = false, QWidget* padre = nullptr);
    QLineEdit* entrada() const { return _entrada; }
    QString texto() const;
    void ponerTexto(const QString& t);
    void ponerError(std::optional<QString> error);
    QString error() const;
    std::function<void()> alEnviar;

protected:
    void showEvent(QShowEvent*) override;

private:
    QLineEdit* _entrada;
    QLabel* _error;
    bool _autofocus, _enfocado = false;
};

// A peso amount that rolls to its new value.
class MontoAnimado : public QWidget {
    Q_OBJECT
public:
    MontoAnimado(qint64 monto, bool desdeCero, double tamano, QFont::Weight peso, QColor color,
                 Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter, QWidget* padre = nullptr);
    void ponerMonto(qint64 monto);
    qint64 monto() const { return _monto; }
    QString textoMostrado() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 _monto;
    double _mostrado;
    bool _desdeCero;
    double _tamano;
    QFont::Weight _peso;
    QColor _color;
    Qt::Alignment _alineacion;
    QVariantAnimation _anim;
};

// Flashes a soft brand background behind its child whenever clave changes.
class Destello : public QWidget {
    Q_OBJECT
public:
    Destello(qint64 clave, QWidget* hijo, QWidget* padre = nullptr);
    void ponerClave(qint64 clave);
    double opacidad() const { return _opacidad; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void destellar();
    qint64 _clave;
    double _opacidad = 0;
    QVariantAnimation _anim;
};

// Lets a newly added child grow and fade in, once.
class Aparece : public QWidget {
    Q_OBJECT
public:
    Aparece(QWidget* hijo, bool animar, QWidget* padre = nullptr);
    double progreso() const { return _progreso; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int ancho) const override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void aplicar();
    QWidget* _hijo;
    bool _animar;
    bool _decidido = false;
    double _progreso = 0;
    QGraphicsOpacityEffect* _opacidad;
    QVariantAnimation _anim;
};

// Time of day and long date in Chile, redrawn 50 ms after every full minute.
class RelojChile : public QWidget {
    Q_OBJECT
public:
    explicit RelojChile(bool centrado, QWidget* padre = nullptr);
    QString hora() const;
    QString fecha() const;
    // Interval of the pending minute timer, in ms (-1 when none).
    int proximoMs() const { return _tiempo.isActive() ? _tiempo.interval() : -1; }
    // Milliseconds until 50 ms after the next full minute of the clock at instante.
    static qint64 esperaHasta(qint64 instanteMs);
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refrescar();
    void programar();
    void cortarFecha();
    TextoCifras* _hora;
    QLabel* _fecha;
    QTimer _tiempo;
};
