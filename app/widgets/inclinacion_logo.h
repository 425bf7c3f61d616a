#pragma once
#include <QObject>
#include <QPointF>
#include <optional>

// A tilt imposed from outside (each coordinate from -1 to 1), or none.
class InclinacionLogo : public QObject {
    Q_OBJECT
public:
    std::optional<QPointF> valor() const { return _valor; }
    void poner(std::optional<QPointF> v) {
        _valor = v;
        emit cambio();
    }
signals:
    void cambio();

private:
    std::optional<QPointF> _valor;
};
