#pragma once
// Exceptions of the core. Each carries the Spanish text that a screen shows unchanged.
#include <QString>
#include <exception>
#include <string>

class ErrorBase : public std::exception {
public:
    explicit ErrorBase(QString mensaje) : _mensaje(std::move(mensaje)), _utf8(_mensaje.toStdString()) {}
    const QString& mensaje() const { return _mensaje; }
    const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _mensaje;
    std::string _utf8;
};

// A rule of the shop was broken; nothing was written.
class ErrorPos : public ErrorBase {
public:
    using ErrorBase::ErrorBase;
};

// An operation was asked for in a state that does not allow it (closed database, open transaction...).
class ErrorEstado : public ErrorBase {
public:
    using ErrorBase::ErrorBase;
};

// A caller passed a value outside what the routine accepts.
class ErrorArgumento : public ErrorBase {
public:
    using ErrorBase::ErrorBase;
};

class ErrorRespaldo : public ErrorBase {
public:
    using ErrorBase::ErrorBase;
};

class ErrorActualizacion : public ErrorBase {
public:
    using ErrorBase::ErrorBase;
};

// No connection with the sync destination.
class ErrorRed : public ErrorBase {
public:
    ErrorRed() : ErrorBase(QStringLiteral("No hay conexión con el servidor")) {}
};

// The sync destination answered with a failure; `rechazado` when it refused the data itself.
class ErrorServidor : public ErrorBase {
public:
    ErrorServidor(QString mensaje, bool rechazado) : ErrorBase(std::move(mensaje)), _rechazado(rechazado) {}
    bool rechazado() const { return _rechazado; }

private:
    bool _rechazado;
};
