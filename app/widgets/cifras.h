#pragma once
// Amounts in figures of equal width. Qt 6.4 cannot switch the font's tabular figures on, so every digit is
// laid out in a cell as wide as the widest digit of the font; other characters keep their own advance.
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

namespace cifras {
double ancho(const QFont& f, const QString& texto);
// Draws texto in r with the painter's pen; alineacion is horizontal (left, right, centre) and vertical.
void dibujar(QPainter& p, const QRectF& r, Qt::Alignment alineacion, const QString& texto, const QFont& f);
}  // namespace cifras

// One line of text in figures of equal width, cut with an ellipsis when it does not fit.
class TextoCifras : public QWidget {
    Q_OBJECT
public:
    TextoCifras(QString texto, double tamano, QFont::Weight peso, QColor color, QWidget* padre = nullptr);
    void ponerTexto(const QString& texto);
    void ponerColor(QColor color);
    void ponerAlineacion(Qt::Alignment a);
    // Draw with smaller figures when the text does not fit, rather than cutting it (an amount).
    void ponerEncoger(bool encoger);
    QString texto() const { return _texto; }
    QColor color() const { return _color; }
    QFont fuenteActual() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _texto;
    double _tamano;
    QFont::Weight _peso;
    QColor _color;
    Qt::Alignment _alineacion = Qt::AlignLeft | Qt::AlignVCenter;
    bool _encoger = false;
};
