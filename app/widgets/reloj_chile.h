#pragma once
#include <QTimer>
#include <QWidget>

class QLabel;
class TextoCifras;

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
