#pragma once
// The backup store: automatic copies per till and day, copies saved elsewhere, and restoring a copy.
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Pos;

struct CopiaRespaldo {
    QString path;
    QDateTime fecha;  // last modification, local
};

// A candidate copy that passed the checks and is open beside the live file.
struct CopiaRevisada {
    std::shared_ptr<Pos> pos;
    QString nombreTienda;
    qint64 productos = 0;
    qint64 ventas = 0;
    std::optional<qint64> ultimaVentaMs;
    // The person said no: close the candidate.
    void descartar();
};

class Respaldos {
public:
    virtual ~Respaldos() = default;
    virtual QCoro::Task<void> automatica(Pos& pos) = 0;
    virtual std::vector<CopiaRespaldo> copias() = 0;
    virtual QCoro::Task<std::optional<QString>> guardarEnOtroLugar() = 0;
    virtual QCoro::Task<std::optional<QString>> elegirArchivo() = 0;
    virtual QCoro::Task<CopiaRevisada> revisar(QString ruta) = 0;
    virtual QCoro::Task<void> recuperar(CopiaRevisada copia) = 0;
    virtual std::optional<QString> ultimoError() const = 0;
};

class RespaldosDisco : public Respaldos {
public:
    RespaldosDisco(QString rutaBase, QString carpeta, int maxCopias = 14);
    // A copy still running in a worker finds the store gone and touches nothing of it.
    ~RespaldosDisco() override { *_vivo = false; }

    const QString rutaBase;
    const QString carpeta;
    const int maxCopias;

    QCoro::Task<void> automatica(Pos& pos) override;
    std::vector<CopiaRespaldo> copias() override;
    QCoro::Task<std::optional<QString>> guardarEnOtroLugar() override;
    QCoro::Task<std::optional<QString>> elegirArchivo() override;
    QCoro::Task<CopiaRevisada> revisar(QString ruta) override;
    QCoro::Task<void> recuperar(CopiaRevisada copia) override;
    std::optional<QString> ultimoError() const override { return _ultimoError; }
    // After a restore: the folio of the replaced file could not be read, so the restored copy may repeat
    // folios already printed on this computer. Screens tell the person.
    bool folioDesconocido = false;

    // Name of this till's automatic copy for a Chile date.
    static QString nombreCopia(const QDate& dia, const QString& tarvoId);
    // Settings of this computer that survive a restore (always all five cloud keys, none for one it lacks), and
    // its highest folio. When the live file cannot be read, the folio is unknown (none) and the caller says so.
    struct DatosEquipo {
        std::map<QString, std::optional<QString>> ajustes;
        std::optional<qint64> ultimoFolio;
    };

private:
    DatosEquipo _datosDeEsteEquipo();
    QCoro::Task<void> _automatica(Pos* pos, std::shared_ptr<bool> vivo);
    std::optional<QString> _ultimoError;
    // The automatic copy in progress: callers that arrive meanwhile wait for its end.
    bool _enCurso = false;
    std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);
};
