#pragma once
#include <QValidator>

// The input filter of CampoPesos: digits grouped with "." as the user types.
class FormatoMiles : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // The text shown after an edit that produced nuevo (the caret then goes to its end).
    static QString formatEditUpdate(const QString& anterior, const QString& nuevo);
    State validate(QString& texto, int& posicion) const override;
};
