#pragma once
#include "modelos.h"

#include <QLineEdit>
#include <functional>
#include <optional>

// The quantity field of a cart line: applies what was typed when it loses the focus and on Enter.
class CampoCantidad : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<void()> aplicar;

protected:
    void focusOutEvent(QFocusEvent*) override;
};
