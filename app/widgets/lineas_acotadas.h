#pragma once
#include <QLabel>

// A wrapping text of at most a few lines: what does not fit ends the last line with an ellipsis, rather than
// being cut off at the bottom of the label.
class LineasAcotadas : public QLabel {
public:
    LineasAcotadas(int lineas, QWidget* padre);
    // The help or error line under a field: hidden until it has something to say, drawn in estilo.
    static LineasAcotadas* ayuda(QWidget* padre, const char* estilo, int lineas);
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int tope() const;
    QSize acotado(QSize s) const;
    int _lineas;
};
