#pragma once
// One horizontal row of widgets that scrolls sideways (the register's category chips, the shift history). It
// shows arrow buttons only when its content does not fit, can be dragged with the mouse, and can turn a
// vertical wheel into sideways scrolling.
#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QToolButton;
class QWheelEvent;

class FilaDeslizable : public QWidget {
    Q_OBJECT
public:
    // ruedaHorizontal: a vertical mouse wheel over the row scrolls it sideways.
    FilaDeslizable(const QList<QWidget*>& hijos, bool ruedaHorizontal, QWidget* padre = nullptr);
    // Replaces the row's widgets (the old ones are deleted).
    void ponerHijos(const QList<QWidget*>& hijos);
    QList<QWidget*> hijos() const { return _hijos; }

    bool desborda() const { return _desborda; }
    int desplazamiento() const;
    int desplazamientoMaximo() const;
    QScrollArea* area() const { return _area; }
    QToolButton* atras() const { return _atras; }
    QToolButton* adelante() const { return _adelante; }
    QWidget* contenido() const { return _contenido; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void revisar();
    void correr(int direccion);
    bool rueda(QWheelEvent* e);
    void ajustarContenido();
    bool arrastrar(QWidget* w, QEvent* e);

    QList<QWidget*> _hijos;
    bool _ruedaHorizontal;
    QScrollArea* _area;
    QWidget* _contenido;
    QHBoxLayout* _filaHijos;
    QToolButton* _atras;
    QToolButton* _adelante;
    QVariantAnimation _anim;
    double _anchoDisponible = 0;
    bool _desborda = false, _puedeAtras = false, _puedeAdelante = false;
    // Mouse drag: where the press was, the offset then, the pressed widget, whether it became a drag.
    QPointer<QWidget> _presionado;
    double _inicioX = 0;
    int _inicioOffset = 0;
    bool _arrastrando = false;
    bool _soltando = false;  // our own release to the pressed widget passes untouched
};
