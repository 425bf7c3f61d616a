/*
 * Waiting dialog that neither Escape nor a click outside closes; it ends when other code calls
 * cerrar.
 */
#pragma once
#include "widgets/dialogo.h"

class Progreso;
class QLabel;
class QProgressBar;

class DialogoEspera : public Dialogo {
    Q_OBJECT
public:
    DialogoEspera(QWidget* contexto, const QString& titulo, Progreso* progreso);
    QString textoLinea() const;
    QProgressBar* barra() const { return _barra; }

private:
    void refrescar();
    /* Borrowed: refrescar reads it, and nothing here deletes it. */
    Progreso* _progreso;
    QProgressBar* _barra;
    QLabel* _linea;
};
