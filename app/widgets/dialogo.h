#pragma once
#include "widgets/promesa.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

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
