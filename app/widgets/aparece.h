/*
 * Declares a wrapper that takes over a child and reports a height that grows with the animation's
 * progress.
 */
#pragma once
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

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
    // Set on the first show, which decides whether to animate.
    bool _decidido = false;
    double _progreso = 0;
    // Belongs to the child once installed; null after the entrance ends.
    QGraphicsOpacityEffect* _opacidad;
    QVariantAnimation _anim;
};
