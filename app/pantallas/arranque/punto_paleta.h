#pragma once
// A colour dot of the welcome's palette row, ringed when chosen.
#include <QAbstractButton>
#include <QString>

class Punto : public QAbstractButton {
    Q_OBJECT
public:
    Punto(const QString& paletaId, bool elegido, QWidget* padre = nullptr);
    QString paletaId() const { return _id; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _id;
    bool _elegido;
};
