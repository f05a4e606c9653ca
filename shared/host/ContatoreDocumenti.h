#pragma once
// The document-number counters of the company tables (file 14, kind "PN "), one per deposit and
// series letter. The counter holds the last number used.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>

namespace cellarix {

// "Non è stato <cosa> il contatore relativo alla lettera <lettera> sul deposito <deposito>".
QString MessaggioContatore(const QString& cosa, const QString& lettera, const QString& deposito);

class ContatoreDocumenti {
public:
    ContatoreDocumenti(qintptr h, const QString& deposito, const QString& lettera);
    ~ContatoreDocumenti();
    ContatoreDocumenti(const ContatoreDocumenti&) = delete;
    ContatoreDocumenti& operator=(const ContatoreDocumenti&) = delete;

    enum class Lettura {
        Letto,
        Creato,     // it was missing and was written with 0
        Mancante,   // missing, and not to be created
        Bloccato,   // another workstation holds it
        NonCreato,  // missing, and the write failed
    };
    // Reads the counter into valore(). With blocca it stays locked until Registra or Rilascia, so
    // that two workstations never take one number; a counter created is locked likewise.
    Lettura Leggi(bool blocca, bool crea);
    int32_t valore() const { return valore_; }
    // Stores numero in the counter read locked and releases it; false when the rewrite failed.
    bool Registra(int32_t numero);
    void Rilascia();

private:
    qintptr h_;
    QByteArray record_;
    int32_t valore_ = 0;
    bool bloccato_ = false;
};

}  // namespace cellarix
