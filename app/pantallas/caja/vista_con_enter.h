#pragma once
#include "modelos.h"

#include <QWidget>
#include <functional>
#include <optional>

// One page of the right panel that takes Enter for itself (payment: confirm; registered sale: new sale).
class VistaConEnter : public QWidget {
    Q_OBJECT
public:
    explicit VistaConEnter(std::function<void()> alEnter, QWidget* padre = nullptr);
    // A view to be read first: an Enter that comes right after the key that brought it up does nothing.
    void ponerParaLeer();

protected:
    void keyPressEvent(QKeyEvent*) override;

private:
    std::function<void()> _alEnter;
    std::optional<quint64> _teclaApertura;
};
