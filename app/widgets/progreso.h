#pragma once
#include <QObject>
#include <optional>

// Progress of a task shown by conEspera: a fraction from 0 to 1, or none.
class Progreso : public QObject {
    Q_OBJECT
public:
    std::optional<double> valor() const { return _valor; }
    void poner(std::optional<double> fraccion);

signals:
    void cambio();

private:
    std::optional<double> _valor;
};
