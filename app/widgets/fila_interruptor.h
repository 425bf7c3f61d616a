#pragma once
#include <QString>
#include <QWidget>

class Interruptor;
class QLabel;

// Title and subtitle at the left, the switch at the right; a click anywhere on the row flips it.
class FilaInterruptor : public QWidget {
    Q_OBJECT
public:
    FilaInterruptor(const QString& titulo, const QString& subtitulo, QWidget* padre = nullptr);
    Interruptor* interruptor() const { return _interruptor; }
    bool valor() const;
    void ponerValor(bool valor);  // without telling anyone

signals:
    void cambiado(bool valor);  // the person flipped it

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Interruptor* _interruptor;
    QLabel* _titulo;
    QLabel* _subtitulo;
};
