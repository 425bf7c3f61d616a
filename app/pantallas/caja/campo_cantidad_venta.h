#pragma once
#include "modelos.h"

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

// The quantity field of a cart line: applies what was typed when it loses the focus and on Enter.
class CampoCantidad : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<void()> aplicar;

protected:
    void focusOutEvent(QFocusEvent*) override;
};
