#pragma once
#include "widgets/cifras.h"

#include <QColor>
#include <QWidget>
#include <optional>

// A row "label ........ value". A row too narrow for both puts the value under the label (a prefix stays beside
// them), so that a large amount never cuts its label.
class FilaValor : public QWidget {
    Q_OBJECT
public:
    FilaValor(const QString& etiqueta, const QString& valor, bool fuerte = false,
              std::optional<QColor> color = std::nullopt, std::optional<QString> prefijo = std::nullopt,
              QWidget* padre = nullptr);
    void ponerValor(const QString& valor);
    TextoCifras* valor() const { return _valor; }
    TextoCifras* etiqueta() const { return _etiqueta; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void acomodar();
    TextoCifras* _etiqueta;
    TextoCifras* _valor;
    bool _conPrefijo = false;
};
