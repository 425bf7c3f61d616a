/*
 * Declares a button that keeps its text, action and flags in its own fields instead of relying on
 * QPushButton's text. The setters change those fields, and the overridden size and paint methods
 * read them.
 */
#pragma once
#include "widgets/iconos.h"

#include <QPushButton>
#include <QVariantAnimation>
#include <functional>
#include <optional>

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
    // Empty means disabled: ponerAlPresionar keeps the two in step.
    std::function<void()> _alPresionar;
    std::optional<Icono> _icono;
    bool _grande = false, _cargando = false, _autofocus = false, _anchoCompleto = false;
    // _yaMostrado is set at the first show and never cleared, which limits the autofocus to that
    // show.
    bool _presionado = false, _yaMostrado = false;
    // 1.0 at rest and 0.97 when fully pressed, with values between them while _animEscala runs.
    double _escala = 1.0;
    QVariantAnimation _animEscala;
    QVariantAnimation _giro;  // busy indicator
};
